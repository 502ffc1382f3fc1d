// The server program as the online tests start it: a child process on a manual clock that
// names its port on its first line and stops on SIGTERM, with clients that reach it over
// the engine's transport.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlatformBindings/Realtime/TransportLinks.h"
#include "Tools/RealtimeServer/RealtimeTestSupport.h"

namespace
{
namespace Wire = Realtime::Wire;

// The exit status of a child that ended within the budget, -1 when it did not.
int WaitForExit(pid_t pid, int budgetMs)
{
    for (int waited = 0; waited <= budgetMs; waited += 5)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        poll(nullptr, 0, 5);
    }
    return -1;
}

// The program as a child process with its standard output on a pipe.
class ServerProcess
{
public:
    explicit ServerProcess(std::vector<std::string> arguments)
    {
        int output[2];
        if (pipe(output) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            close(output[1]);
            std::vector<char*> argv;
            static std::string program = NUVRO_REALTIME_SERVER_PROGRAM;
            argv.push_back(program.data());
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(output[1]);
        m_Output = output[0];
    }
    ~ServerProcess()
    {
        if (pid > 0 && !m_Ended)
        {
            kill(pid, SIGTERM);
            if (WaitForExit(pid, 5000) < 0)
            {
                kill(pid, SIGKILL);
                WaitForExit(pid, 5000);
            }
        }
        if (m_Output >= 0)
            close(m_Output);
    }

    // The first line of output, read within the budget (empty when none came).
    std::string FirstLine(int budgetMs = 10000)
    {
        std::string line;
        for (int waited = 0; waited < budgetMs;)
        {
            pollfd readable{m_Output, POLLIN, 0};
            if (poll(&readable, 1, 50) <= 0)
            {
                waited += 50;
                continue;
            }
            char c = 0;
            if (read(m_Output, &c, 1) != 1 || c == '\n')
                break;
            line.push_back(c);
        }
        return line;
    }
    // Stops the child by its pid; its exit status.
    int Stop()
    {
        kill(pid, SIGTERM);
        m_Ended = true;
        return WaitForExit(pid, 5000);
    }
    int Exit(int budgetMs = 5000)
    {
        m_Ended = true;
        return WaitForExit(pid, budgetMs);
    }

    pid_t pid = -1;

private:
    int m_Output = -1;
    bool m_Ended = false;
};

// A client with its own transport endpoint, on a local clock that stands still, so the
// server's clock it reads is the last one the server sent.
struct TransportClient
{
    explicit TransportClient(const std::string& userId) : client([] { return 0u; })
    {
        std::string error;
        endpoint = Realtime::TransportEndpoint::ForClient("127.0.0.1", error);
        client.SetAuthentication(Realtime::kAuthenticationNone, userId);
        client.SetNickname(userId);
    }
    bool Connect(uint16_t port)
    {
        std::shared_ptr<Realtime::Link> link = endpoint != nullptr ? endpoint->Connect("127.0.0.1", port) : nullptr;
        return link != nullptr && client.Connect(link, "loopback");
    }
    void Turn()
    {
        endpoint->Turn();
        client.Service();
    }

    std::unique_ptr<Realtime::TransportEndpoint> endpoint;
    Realtime::Client client;
    RealtimeServer::RecordingListener listener{client};
};

class RealtimeServerProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<ServerProcess>(std::vector<std::string>{"--port", "0", "--clock", "manual"});
        const std::string line = server->FirstLine();
        const std::string prefix = "listening 127.0.0.1:";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        port = uint16_t(std::stoi(line.substr(prefix.size())));
        ASSERT_NE(port, 0);
    }

    TransportClient& AddClient(const std::string& userId)
    {
        clients.push_back(std::make_unique<TransportClient>(userId));
        EXPECT_TRUE(clients.back()->Connect(port));
        return *clients.back();
    }
    // Turns every client until the condition holds; false when the budget ran out.
    bool TurnUntil(const std::function<bool()>& done, int budget = 3000)
    {
        for (int turn = 0; turn < budget; ++turn)
        {
            if (done())
                return true;
            for (const std::unique_ptr<TransportClient>& client : clients)
                client->Turn();
            clients.front()->endpoint->Wait(1);
        }
        return done();
    }

    std::unique_ptr<ServerProcess> server;
    uint16_t port = 0;
    std::vector<std::unique_ptr<TransportClient>> clients;
};

TEST_F(RealtimeServerProgramTest, TwoClientsMeetInARoomAndTalkThroughTheServer)
{
    TransportClient& first = AddClient("first");
    TransportClient& second = AddClient("second");
    ASSERT_TRUE(TurnUntil([&] { return first.client.IsConnectedAndReady() && second.client.IsConnectedAndReady(); }));

    // The clock is the server's own, set by a loopback peer of a manual-clock server, here
    // just before its wrap.
    first.client.RequestServerClock(0xFFFFFFF0u);
    ASSERT_TRUE(TurnUntil([&] { return uint32_t(first.client.ServerTimestamp()) == 0xFFFFFFF0u; }));

    Realtime::RoomOptions options;
    options.maxPlayers = 2;
    ASSERT_TRUE(first.client.CreateRoom("Duel", options, nullptr, {}));
    ASSERT_TRUE(TurnUntil([&] { return first.client.InRoom(); }));
    ASSERT_TRUE(second.client.JoinRoom("Duel"));
    ASSERT_TRUE(TurnUntil([&] { return second.client.InRoom() && first.client.CurrentRoom()->PlayerCount() == 2; }));
    EXPECT_TRUE(first.client.IsMasterClient());

    // Three values of the largest size: a frame of several transport chunks.
    Realtime::PropertyTable changes;
    for (int i = 0; i < 3; ++i)
        changes.Set("Blob" + std::to_string(i), Realtime::Bytes(Wire::kMaxValueBytes, uint8_t('a' + i)));
    changes.Set("Seed", int32_t(77));
    ASSERT_TRUE(first.client.SetRoomProperties(changes));
    ASSERT_TRUE(TurnUntil([&] {
        return first.client.CurrentRoom()->properties.Contains("Blob2") && second.client.CurrentRoom()->properties.Contains("Blob2");
    }));
    EXPECT_EQ(second.client.CurrentRoom()->properties, changes);
    EXPECT_EQ(first.client.CurrentRoom()->properties, changes);

    std::vector<Realtime::RemoteCallInfo> calls;
    Realtime::Bytes argumentsSeen;
    second.client.RegisterRemoteCall("Ping", [&](const Realtime::RemoteCallInfo& info) {
        calls.push_back(info);
        argumentsSeen = *info.arguments;
    });
    const int32_t view = first.client.Instantiate("Figure", 0);
    ASSERT_TRUE(TurnUntil([&] { return second.client.FindView(view) != nullptr; }));
    ASSERT_TRUE(first.client.RemoteCall(view, "Ping", Wire::Target::Others, 1, Realtime::Bytes{1, 2, 3}));
    ASSERT_TRUE(TurnUntil([&] { return !calls.empty(); }));
    EXPECT_EQ(calls[0].sender, first.client.LocalActor());
    EXPECT_EQ(calls[0].sentServerTime, 0xFFFFFFF0u);
    EXPECT_EQ(argumentsSeen, (Realtime::Bytes{1, 2, 3}));

    second.listener.Take();
    ASSERT_TRUE(first.client.LeaveRoom(false));
    ASSERT_TRUE(TurnUntil([&] { return second.client.IsMasterClient(); }));
    EXPECT_EQ(second.client.CurrentRoom()->PlayerCount(), 1);
}

TEST_F(RealtimeServerProgramTest, ASecondConnectionUnderOneUserIdIsRefused)
{
    TransportClient& first = AddClient("same");
    ASSERT_TRUE(TurnUntil([&] { return first.client.IsConnectedAndReady(); }));
    TransportClient& second = AddClient("same");
    ASSERT_TRUE(TurnUntil([&] { return !second.client.RefusedReason().empty(); }));
    EXPECT_FALSE(second.client.IsConnectedAndReady());
    EXPECT_TRUE(first.client.IsConnectedAndReady());
}

TEST_F(RealtimeServerProgramTest, StopsWithStatusZeroOnSigterm)
{
    TransportClient& client = AddClient("leaving");
    ASSERT_TRUE(TurnUntil([&] { return client.client.IsConnectedAndReady(); }));
    EXPECT_EQ(server->Stop(), 0);
    // The server's connections are closed as it goes.
    EXPECT_TRUE(TurnUntil([&] { return !client.client.IsConnected(); }));
}

TEST(RealtimeServerProgramArgumentsTest, WrongArgumentsExitWithTwo)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--port"}, {"--port", "70000"}, {"--port", "-1"}, {"--port", "12x"}, {"--clock", "sometimes"}, {"--verbose", "1"},
    };
    for (const std::vector<std::string>& arguments : cases)
    {
        ServerProcess process(arguments);
        EXPECT_EQ(process.FirstLine(), "") << arguments[0];
        EXPECT_EQ(process.Exit(), 2) << arguments[0] << " " << (arguments.size() > 1 ? arguments[1] : "");
    }
}
} // namespace
