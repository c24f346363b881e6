// Checks a live D-Bus object against its interface description under docs/dbus: every documented property and
// method (with its type, where one is given) appears in what the object's introspection says.
#pragma once

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <fstream>
#include <sstream>
#include <string>

namespace tessel::test {

// Fails the test for each member of the description file missing from introspection; returns how many members
// the file documents, so a caller can tell that the file was read.
inline int ExpectDocumentedMembers(const QString& introspection, const std::string& descriptionFile) {
    std::ifstream file(descriptionFile);
    std::stringstream documented;
    documented << file.rdbuf();
    const QRegularExpression member(QStringLiteral(R"re(<(property|method) name="(\w+)"(?: type="(\w+)")?)re"));
    int members = 0;
    for (const auto& match : member.globalMatch(QString::fromStdString(documented.str()))) {
        ++members;
        QString wanted = QStringLiteral("<%1 name=\"%2\"").arg(match.captured(1), match.captured(2));
        if (!match.captured(3).isEmpty()) wanted += QStringLiteral(" type=\"%1\"").arg(match.captured(3));
        EXPECT_TRUE(introspection.contains(wanted)) << wanted.toStdString();
    }
    return members;
}

}  // namespace tessel::test
