// The private messages of the main window: their numbers and the four-letter tags their first parameter must
// carry. A handler ignores a message whose tag does not match.
#pragma once

#include <cstdint>

namespace tessel {

// The 32-bit value whose bytes, high to low, spell the letters (a multi-character constant).
constexpr uint32_t FourLetterTag(const char (&letters)[5]) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(letters[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(letters[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(letters[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(letters[3]));
}

enum class PrivateMessage : uint32_t {
    Init = 0x4D4E,             // end of initialisation: tray icon, profile menu, hide
    Open = 0x5350,             // show the window or the no-device prompt
    Kill = 0x4D4B,             // exit sequence
    Prof = 0x5452,             // keyboard attached: refresh from the keyboard
    KeyboardRemoved = 0x4753,  // keyboard removed: close the editors (first parameter not examined)
    Led = 0x5045,              // G-key bank changed: refresh the G-key marks
    Lang = 0x5041,             // reload every text; second parameter = language index
    SliderMoved = 0x28D1,      // first parameter = slider control id, second = position
};

constexpr uint32_t kTagInit = FourLetterTag("INIT");
constexpr uint32_t kTagOpen = FourLetterTag("OPEN");
constexpr uint32_t kTagKill = 0x4C4C494B;  // the letters of KILL in reverse byte order, as the senders use it
constexpr uint32_t kTagProf = FourLetterTag("PROF");
constexpr uint32_t kTagLed = 0x004C4544;  // "LED" with a leading zero byte
constexpr uint32_t kTagLang = FourLetterTag("LANG");
static_assert(kTagInit == 0x494E4954 && kTagOpen == 0x4F50454E && kTagProf == 0x50524F46 && kTagLang == 0x4C414E47);

// True when the message is to be handled: its first parameter carries the message's tag, or the message
// does not examine it. Unknown message numbers are never handled.
constexpr bool TagMatches(uint32_t message, uint32_t firstParam) {
    switch (static_cast<PrivateMessage>(message)) {
        case PrivateMessage::Init: return firstParam == kTagInit;
        case PrivateMessage::Open: return firstParam == kTagOpen;
        case PrivateMessage::Kill: return firstParam == kTagKill;
        case PrivateMessage::Prof: return firstParam == kTagProf;
        case PrivateMessage::Led: return firstParam == kTagLed;
        case PrivateMessage::Lang: return firstParam == kTagLang;
        case PrivateMessage::KeyboardRemoved:
        case PrivateMessage::SliderMoved: return true;
    }
    return false;
}

// Senders of the relabel message clamp the language index: a value above 4 is sent as 0.
constexpr int ClampLanguageIndexForSend(int index) { return index > 4 ? 0 : index; }

}  // namespace tessel
