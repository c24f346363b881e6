// Where the running program is found on the session bus: the names it serves and tesselctl calls, in one place.
// docs/dbus/ describes each interface.
#pragma once

namespace tessel {

inline constexpr const char* kBusName = "org.tessel.Tessel1";
inline constexpr const char* kBusPath = "/org/tessel/Tessel1";
inline constexpr const char* kBusInterface = "org.tessel.Tessel1.Keyboard";
inline constexpr const char* kRulesBusInterface = "org.tessel.Tessel1.Rules";
inline constexpr const char* kPropertiesBusInterface = "org.freedesktop.DBus.Properties";
// The program's named errors, whose message is its own, in the user's language.
inline constexpr const char* kBusErrorPrefix = "org.tessel.Tessel1.Error.";

}  // namespace tessel
