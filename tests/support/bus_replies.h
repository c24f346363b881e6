// Checks of a method call's reply on the session bus.
#pragma once

#include <QDBusMessage>
#include <gtest/gtest.h>
#include <string>

namespace tessel::test {

// The call was answered, not refused (the refusal's name and message are shown when it was).
inline void ExpectDone(const QDBusMessage& reply) {
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorName().toStdString() << ": "
                                                        << reply.errorMessage().toStdString();
}

// The call was refused with the error name and message given.
inline void ExpectError(const QDBusMessage& reply, const char* name, const std::string& message) {
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName().toStdString(), name);
    EXPECT_EQ(reply.errorMessage().toStdString(), message);
}

}  // namespace tessel::test
