// The device side of the running program, below the window: the bound request library, the device link with the
// lock other programs honour, the input dispatcher, the presence logic with the queue that runs it, and the
// keyboard model that owns the keyboard. Library and presence threads hold on to it until the process ends, so the
// program never frees it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/app_context.h"
#include "base/text_source.h"
#include "base/user_prompt.h"
#include "service/keyboard_model.h"
#include "base/keyboard_events.h"

namespace tessel {

struct KeyboardRuntimeParts;

class KeyboardRuntime {
public:
    // Binds the request library the environment and the command line choose (TESSEL_PORTMUX, --simulate beside
    // programFolder); null with the reason in error when it cannot be bound. window hears the keyboard's events
    // (until the model exists, all of them); prompt and texts serve the presence logic's messages.
    static KeyboardRuntime* Start(bool simulate, const std::string& programFolder, AppContext& app,
                                  KeyboardEvents& window, UserPrompt& prompt, const TextSource& texts,
                                  std::string* error);
    ~KeyboardRuntime();

    // The reads that deliver replies and the keyboard's own events.
    void RegisterReads();
    // The first count of keyboards, queued to the presence logic.
    void StartFirstPresenceCheck();
    // Makes the keyboard model: services gets the link, the default matrix, the keyboard lock and the G-key bank
    // filled in here. From now on the keyboard's events reach it.
    KeyboardModel& MakeModel(KeyboardModelServices services);
    KeyboardModel& Model();
    bool GKeyBankIsB() const;
    // The keyboard's events are told to nobody from now on, and the model carries out no more requests (the program
    // is ending); returns once the request running on its worker has finished.
    void Stop();

private:
    explicit KeyboardRuntime(std::unique_ptr<KeyboardRuntimeParts> parts);
    std::unique_ptr<KeyboardRuntimeParts> parts_;
};

}  // namespace tessel
