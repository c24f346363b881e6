// What an operation on the running program's keyboard model gives back: done, or why not, with the program's
// message in the user's language. The D-Bus interface turns each kind into a named error.
#pragma once

#include <string>

namespace tessel {

enum class ServiceError {
    None,
    NoKeyboard,  // no keyboard attached
    Busy,        // an Apply or a restore runs, or another program keeps the keyboard
    Refused,     // the window refuses: the key editor is open, edits wait, or the keyboard did not take it
    BadFile,     // the path is not absolute, or the file is not a usable configuration file
    BadValue,    // an argument out of range or of the wrong kind
};

struct ServiceResult {
    ServiceError error = ServiceError::None;
    std::string message;
    std::string value;  // what a request that reads gives back (JSON text), when done


    bool Ok() const { return error == ServiceError::None; }
    static ServiceResult Done() { return {}; }
    static ServiceResult Failed(ServiceError error, std::string message) { return {error, std::move(message), {}}; }
    static ServiceResult Value(std::string value) { return {ServiceError::None, {}, std::move(value)}; }
};

}  // namespace tessel
