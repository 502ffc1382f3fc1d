#pragma once
// The layer a view shows a player's video through. It holds its player, as the platform's
// layer does, so a view keeps a player alive that its owner has let go of. Nothing on this
// machine composites layers: the layer only keeps the player it shows. Main thread.

#include <memory>

namespace AVFoundation
{
class AVPlayer;

class AVPlayerLayer
{
public:
    const std::shared_ptr<AVPlayer>& player() const { return m_Player; }
    void setPlayer(std::shared_ptr<AVPlayer> player) { m_Player = std::move(player); }

private:
    std::shared_ptr<AVPlayer> m_Player;
};
} // namespace AVFoundation
