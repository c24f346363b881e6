// The JavaScript the package ships for KDE Plasma and GNOME Shell: each file parses (node --check; the GNOME
// Shell 45 edition as an ES module), the KWin script reports what it should under Plasma 5 and 6, and each
// extension's metadata names its UUID, its folder and the Shell versions of its edition.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"
#include "watchers/gnome_extension_watcher.h"

namespace tessel {
namespace {

const std::string kData = std::string(TESSEL_SOURCE_DIR) + "/data";

struct NodeRun {
    int exitCode = -1;
    std::string output;
};

NodeRun RunNode(const QStringList& arguments) {
    QProcess node;
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(QStringLiteral("node"), arguments);
    NodeRun run;
    if (!node.waitForFinished(30000)) return run;
    run.exitCode = node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1;
    run.output = node.readAll().toStdString();
    return run;
}

class DesktopScripts : public testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
            GTEST_SKIP() << "node is not installed (Debian package nodejs)";
        }
    }
};

TEST_F(DesktopScripts, EveryShippedScriptParses) {
    test::TempFolder folder;
    // node reads a .mjs file as an ES module, as GNOME Shell 45 and later load extension.js.
    const std::string module = folder.File("extension.mjs");
    std::filesystem::copy_file(kData + "/gnome-shell/" + kGnomeExtensionUuid + "/extension.js", module);
    for (const std::string& file : {kData + "/kwin/tessel-focus.js", module,
                                    kData + "/gnome-shell/" + kGnomeLegacyExtensionUuid + "/extension.js"}) {
        const NodeRun run = RunNode({QStringLiteral("--check"), QString::fromStdString(file)});
        EXPECT_EQ(run.exitCode, 0) << file << ":\n" << run.output;
    }
    // The check does find a fault: a file cut short does not parse.
    const std::string broken = folder.File("broken.js");
    const std::string script = test::ReadText(kData + "/kwin/tessel-focus.js");
    test::WriteText(broken, script.substr(0, script.rfind('}')));
    EXPECT_NE(RunNode({QStringLiteral("--check"), QString::fromStdString(broken)}).exitCode, 0);
}

TEST_F(DesktopScripts, TheKWinScriptReportsActivationsAndTitlesUnderPlasma5And6) {
    const NodeRun run = RunNode({QStringLiteral(TESSEL_SOURCE_DIR "/tests/watchers/kwin_script_harness.js"),
                                 QString::fromStdString(kData + "/kwin/tessel-focus.js")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
}

TEST(GnomeExtensionMetadata, EachEditionNamesItsUuidAndTheShellVersionsOfItsForm) {
    struct Edition {
        const char* uuid;
        QStringList versions;
        bool module;  // written as an ES module (Shell 45 and later)
    } const editions[] = {
        {kGnomeExtensionUuid, {"45", "46", "47", "48"}, true},
        {kGnomeLegacyExtensionUuid, {"42", "43", "44"}, false},
    };
    for (const Edition& edition : editions) {
        const std::string folder = kData + "/gnome-shell/" + edition.uuid;
        QJsonParseError error;
        const QJsonDocument metadata =
            QJsonDocument::fromJson(QByteArray::fromStdString(test::ReadText(folder + "/metadata.json")), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << folder;
        EXPECT_EQ(metadata.object().value(QStringLiteral("uuid")).toString().toStdString(), edition.uuid);
        QStringList versions;
        for (const QJsonValue& version : metadata.object().value(QStringLiteral("shell-version")).toArray()) {
            versions << version.toString();
        }
        EXPECT_EQ(versions, edition.versions) << edition.uuid;
        const std::string code = test::ReadText(folder + "/extension.js");
        EXPECT_EQ(code.find("export default class") != std::string::npos, edition.module) << edition.uuid;
        EXPECT_EQ(code.find("function init()") != std::string::npos, !edition.module) << edition.uuid;
        EXPECT_NE(code.find("'org.tessel.Tessel1.Windows'"), std::string::npos) << edition.uuid;
    }
}

}  // namespace
}  // namespace tessel
