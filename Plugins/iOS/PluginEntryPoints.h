#pragma once
// The plug-in's entry points with a flat calling interface, one per operation of the shared
// SocialBinding: texts in are NUL-terminated UTF-8 where null reads as the empty text,
// booleans come back as a byte.

#include <cstdint>

extern "C" {
uint8_t SocialIsGameCenterAvailable();
void SocialDisplayMoreQMGames();
void SocialDisplayAchievementsUnavailable();
void SocialDisplayLeaderboardsUnavailable();
void SocialOpenPrivacyPolicy();
void SocialOpenTermsOfUse();
void SocialOpenNoInternetAlertView();
void SocialOpenInAppWarning();
void SocialDisplayLeaderboards();
void SocialDisplayAchievements();
void SocialDisplayRateThisGame();
// The standard terms alert, only while the terms are not accepted.
void SocialDisplayTermsIfNotAccepted();
// A custom terms alert, shown whether or not the terms are accepted.
void SocialDisplayTermsOfServicePrivacyPolicy(const char* title, const char* message, const char* termsButton, const char* privacyButton,
                                              const char* acceptButton);
void SocialDisplayStoreProduct(const char* productIdentifier);
void SocialGetLocale();
}
