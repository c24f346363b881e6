// Text keys of the keyboard model's own messages, looked up in the user's language.
#pragma once

namespace tessel::model_text {

inline constexpr const char* kNoKeyboard = "MAIN_NO_DEVICE_PROMPT";
inline constexpr const char* kBusy = "SERVICE_BUSY";
inline constexpr const char* kNotAbsolute = "SERVICE_PATH_NOT_ABSOLUTE";
inline constexpr const char* kBadValue = "SERVICE_BAD_VALUE";
inline constexpr const char* kLightingFailed = "SERVICE_LIGHTING_FAILED";
inline constexpr const char* kSwitchFailed = "PROFILE_SWITCH_FAILED";
inline constexpr const char* kBackupFailed = "MAIN_BACKUP_FAILED";
inline constexpr const char* kRestoreFailed = "MAIN_PROMPT_INPORT";
inline constexpr const char* kSafetyCopyFailed = "SERVICE_SAFETY_COPY_FAILED";
inline constexpr const char* kReadFailed = "SERVICE_READ_FAILED";
inline constexpr const char* kOpenRgbFailed = "OPENRGB_SERVER_FAILED";
inline constexpr const char* kRestorePart = "SERVICE_RESTORE_NOT_SENT";
inline constexpr const char* kMatrixNeeded = "MAIN_DEFAULT_MATRIX_NEEDED";
// Another program keeps the keyboard: named (%s: its name and process id), or not.
inline constexpr const char* kKeyboardInUse = "MAIN_KEYBOARD_IN_USE";
inline constexpr const char* kKeyboardInUseUnnamed = "MAIN_KEYBOARD_IN_USE_UNNAMED";

}  // namespace tessel::model_text
