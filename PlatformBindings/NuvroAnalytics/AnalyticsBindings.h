#pragma once
// The analytics script calls: custom event parameters ("NuvroEngine.Analytics.
// CustomEventData::…"), the remote settings ("NuvroEngine.RemoteSettings::…") and the
// end of a remote configuration object.

void RegisterAnalyticsInternalCalls();
