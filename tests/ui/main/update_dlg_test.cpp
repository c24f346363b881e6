// The firmware update dialog against the in-process simulated keyboard on the offscreen platform: choosing the
// updater, checking it before boot mode, the boot-mode report, starting the updater, backup and the entry from
// the main window.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <filesystem>

#include "device/command_report.h"
#include "device/command_set.h"
#include "device/device_constants.h"
#include "tests/support/fakes.h"
#include "tests/support/qt_helpers.h"
#include "tests/support/sim_link.h"
#include "ui/main/update_dlg.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using Dlg = CTessel_DlgUpdate;

// The background is 440 by 182, and the button rectangles come back in the layout test.
// CONTROL_UPCombox gets a one-pixel place, yet its combo box is expected to stay hidden.
constexpr const char* kLayout =
    "[SCREEN]\nMain=update_back.jpg\nMask=update_mask.bmp\n"
    "[BUTTONINFO]\nCONTROL_UPStatic=62,78,352,22\nCONTROL_UPCombox=1,1,1,1\n"
    "CONTROL_OPENButton=16,126,48,40\nCONTROL_BACKUPButton=72,126,48,40\n"
    "CONTROL_UPButton=320,126,48,40\nCONTROL_CUPButton=376,126,48,40\n";
// A program that leaves a mark in the folder it was started in.
constexpr const char* kUpdaterScript = "#!/bin/sh\ntouch started-here\n";

// Gives each test a simulated keyboard, a temporary skin with a package folder, and a prompt and
// file chooser that record instead of asking. Tests press the dialog's buttons and then check the
// messages, the reports that reached the keyboard and the updater path.
class UpdateDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // The updater path belongs to the dialog class, not to one dialog, so it outlives both
        // dialogs and tests. It is cleared before and after each test so that none starts with
        // another's choice.
        Dlg::SetUpdaterPath({});
        dir_.Write("Skins/UpdateDlg.ini", kLayout);
        test::SaveImage(dir_, "Skins/update_back.jpg", test::Solid(440, 182, Qt::darkGray));
        test::SaveImage(dir_, "Skins/update_mask.bmp", test::Solid(440, 182, Qt::black));
        test::SaveImage(dir_, "Skins/update_normal.jpg", test::CoordinateImage(540, 282));
        test::SaveImage(dir_, "Skins/update_over.jpg", test::Solid(540, 282, Qt::red));
        // PackageFile writes into this folder, the chooser is told to start in it and the updater
        // runs in it, so it has to exist first.
        fs::create_directories(Package());
    }
    void TearDown() override { Dlg::SetUpdaterPath({}); }

    fs::path Package() const { return dir_.Path() / "Package"; }
    // Writes a file into the package folder with the given permissions and returns its path.
    std::string PackageFile(const std::string& name, const std::string& content, fs::perms perms) {
        const std::string path = (Package() / name).string();
        test::WriteText(path, content);
        // This replaces the permission bits the new file was created with, so the caller alone
        // decides whether the owner may run it.
        fs::permissions(path, perms);
        return path;
    }
    std::string RunnableUpdater() { return PackageFile("updater", kUpdaterScript, fs::perms::owner_all); }

    // The callbacks use the fixture's members, so a dialog must go before the fixture does. The
    // backup is left unset, which turns its button off; tests that need one add it.
    UpdateDialogServices Services() {
        UpdateDialogServices services;
        services.paths = BuildFixedPaths(dir_.Path(), "tessel");
        // The boot-mode command as the keyboard model sends it, answered here at once.
        services.enterBootMode = [this](std::function<void(bool)> entered) {
            // The outcome is handed over inside the call, so once a click on Update returns, the
            // boot-mode step is finished and can be checked without waiting.
            entered(EnterBootMode(*sim_.link) == kResultDone);
        };
        services.prompt = &prompt_;
        services.text = [](std::string_view key) { return std::string(key); };
        // Stands in for the file dialog: it notes the folder it was asked to start in and hands
        // out the queued answers in order.
        services.chooseUpdater = [this](QWidget*, const fs::path& folder) {
            chooserFolders_.push_back(folder);
            // An empty string means the user cancelled, so a choice with no queued answer counts
            // as a cancel.
            if (answers_.empty()) return std::string();
            std::string answer = answers_.front();
            answers_.pop_front();
            return answer;
        };
        return services;
    }
    // A prepared, visible dialog.
    std::unique_ptr<Dlg> Shown(UpdateDialogServices services) {
        auto dialog = std::make_unique<Dlg>(std::move(services));
        // A failed EXPECT lets the helper go on and return the dialog; ASSERT would not compile
        // here, since it needs a function returning void.
        EXPECT_EQ(dialog->Prepare(), "");
        dialog->show();
        return dialog;
    }
    std::unique_ptr<Dlg> Shown() { return Shown(Services()); }
    // Queues the answer before the click, because the chooser runs during the click.
    void Choose(Dlg& dialog, const std::string& answer) {
        answers_.push_back(answer);
        dialog.Button(Dlg::kIdOpen).click();
    }

    std::vector<Report> Received() {
        // The lock is held while the reports are copied out, so the caller can look through them
        // after it is released.
        std::lock_guard lock(sim_.keyboard.Lock());
        return sim_.keyboard.Received();
    }
    bool InBootMode() {
        std::lock_guard lock(sim_.keyboard.Lock());
        return sim_.keyboard.InBootMode();
    }
    // The simulated keyboard stays in boot mode across tests, so a test that expects no switch counts the
    // boot-mode reports that reached it instead.
    std::size_t BootModeReports() {
        const std::vector<Report> received = Received();
        // Byte 0 is the report id and bytes 1 and 2 the checksum, so byte 3 is the first that
        // tells a boot-mode report from another.
        return std::count_if(received.begin(), received.end(), [](const Report& r) { return r[3] == 0xEE; });
    }

    // Members are destroyed in reverse order, so the keyboard link outlasts the folder, the prompt
    // and the queues declared after it.
    test::SimLink sim_ = test::MakeSimLink();
    test::TempFolder dir_;
    test::RecordingPrompt prompt_;
    std::deque<std::string> answers_;
    std::vector<fs::path> chooserFolders_;
};

using Messages = std::vector<std::string>;

TEST_F(UpdateDialogTest, UpdateWithoutAFileThereShowsTheFirstMessageAndSendsNothing) {
    struct Case {
        const char* name;
        std::string path;
    };
    // The folder case exists on disk, so a check for mere existence would let it through; the path
    // has to name a file.
    const Case cases[] = {
        {"nothing chosen", ""},
        {"file gone since it was chosen", (Package() / "removed-updater").string()},
        {"a folder", Package().string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt_.messages.clear();
        // Sets the path directly instead of through Open, so the check under test is the one
        // Update makes at the moment it is pressed.
        Dlg::SetUpdaterPath(c.path);
        auto dialog = Shown();
        dialog->Button(Dlg::kIdUpdate).click();
        EXPECT_EQ(prompt_.messages, Messages{"UPDATE_NO_FILE"});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(Received().empty());
    }
}

TEST_F(UpdateDialogTest, OpenAsksInThePackageFolderAndACancelledSecondChoiceClearsThePath) {
    auto dialog = Shown();
    const std::string updater = RunnableUpdater();
    Choose(*dialog, updater);
    EXPECT_EQ(Dlg::UpdaterPath(), updater);
    EXPECT_EQ(dialog->PathLabelText().toStdString(), updater);
    ASSERT_EQ(chooserFolders_.size(), 1u);
    EXPECT_EQ(chooserFolders_[0], Package());

    // A cancelled choice is not ignored: it drops the updater chosen before, so the next Update
    // finds no file.
    Choose(*dialog, "");
    EXPECT_EQ(Dlg::UpdaterPath(), "");
    EXPECT_EQ(dialog->PathLabelText(), "");
    dialog->Button(Dlg::kIdUpdate).click();
    EXPECT_EQ(prompt_.messages, Messages{"UPDATE_NO_FILE"});
    EXPECT_TRUE(Received().empty());
}

// Names the file dialog lists in the folder it shows, once its listing has loaded.
QStringList ListedNames(QFileDialog& dialog, int expected) {
    // This is the object name of the list inside Qt's own file dialog. A dialog without such a
    // child gives an empty list, which then fails the comparison in the test.
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (view == nullptr) return {};
    // Qt reads the folder in the background, so the rows may come late. The expected count is a
    // minimum: surplus names are returned too and show up in the comparison.
    test::WaitUntil([&] { return view->model()->rowCount(view->rootIndex()) >= expected; }, 2000);
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    // Sorted so that the result does not depend on the order the view uses.
    names.sort();
    return names;
}

TEST_F(UpdateDialogTest, ThePlatformFileDialogStartsInThePackageFolderAndListsOnlyPrograms) {
    // The folder gets three entries: a runnable file, a text file without the run permission and a
    // subfolder. The text file alone must be missing from the listing, so two names are expected.
    const std::string updater = RunnableUpdater();
    PackageFile("readme.txt", "notes", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(Package() / "older");
    UpdateDialogServices services = Services();
    // Without a chooser the dialog opens a real QFileDialog.
    services.chooseUpdater = nullptr;
    auto dialog = Shown(std::move(services));

    QStringList listed;
    QString folder;
    // The click on Open does not return until the file dialog closes, so the steps are queued
    // beforehand and run inside the file dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (files == nullptr) {
            ADD_FAILURE() << "no file dialog";
            return;
        }
        folder = files->directory().absolutePath();
        listed = ListedNames(*files, 2);
        // The user types the name into the dialog's file name field and presses Open.
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText("updater");
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // cast still reaches the file dialog's version.
        static_cast<QDialog*>(files)->accept();  // the file dialog's own OK handling
        if (files->isVisible()) {
            ADD_FAILURE() << "the file dialog refused the typed name";
            // Closes a dialog that stayed open, since otherwise the click on Open would never
            // return and the test would hang.
            files->reject();
        }
    });
    dialog->Button(Dlg::kIdOpen).click();
    EXPECT_EQ(folder.toStdString(), Package().string());
    EXPECT_EQ(listed, (QStringList{"older", "updater"}));
    EXPECT_EQ(Dlg::UpdaterPath(), updater);
}

TEST_F(UpdateDialogTest, AFileThatMayNotRunShowsTheThirdMessageWithTheKeyboardUntouched) {
    // The content is the working script; just the run permission is missing. That can be seen
    // before the keyboard is switched, so no report may be sent.
    const std::string updater = PackageFile("updater", kUpdaterScript, fs::perms::owner_read | fs::perms::owner_write);
    auto dialog = Shown();
    Choose(*dialog, updater);
    dialog->Button(Dlg::kIdUpdate).click();
    EXPECT_EQ(prompt_.messages, Messages{"UPDATE_CANNOT_RUN"});
    EXPECT_TRUE(Received().empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Dlg::UpdaterPath(), updater) << "the user may make it runnable and try again";
}

TEST_F(UpdateDialogTest, ASuccessfulStartSendsTheBootModeReportRunsTheUpdaterInThePackageFolderAndCloses) {
    const std::string updater = RunnableUpdater();
    auto dialog = Shown();
    Choose(*dialog, updater);
    dialog->Button(Dlg::kIdUpdate).click();

    EXPECT_TRUE(prompt_.messages.empty());
    const std::vector<Report> received = Received();
    // Exactly one report is expected: nothing goes before the boot-mode command, and it is not
    // repeated.
    ASSERT_EQ(received.size(), 1u);
    const Report& report = received[0];
    EXPECT_EQ(report[0], kCommandReportId);
    EXPECT_EQ(report[3], 0xEE);
    EXPECT_EQ(report[4], 0xEE);
    EXPECT_EQ(report[1], 0) << "checksum, low byte";
    EXPECT_EQ(report[2], 0) << "checksum, high byte";
    // The bytes after the two command bytes are zero, so nothing left over from another command is
    // sent along.
    EXPECT_TRUE(std::all_of(report.begin() + 5, report.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(InBootMode());

    EXPECT_FALSE(dialog->isVisible());
    // A successful start closes the dialog with the same result as a cancel, so the result does
    // not tell the two apart.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(Dlg::UpdaterPath(), "");
    // The updater is a separate process and may still be starting, hence the wait. Its script
    // creates the mark by a relative name, so finding it in Package also proves the working
    // folder.
    EXPECT_TRUE(test::WaitUntil([&] { return fs::exists(Package() / "started-here"); }))
        << "the updater did not run, or not in the package folder";

    // The next showing starts with no updater chosen.
    auto next = Shown();
    EXPECT_EQ(next->PathLabelText(), "");
}

TEST_F(UpdateDialogTest, AKeyboardThatRefusesBootModeShowsTheSecondMessageAndKeepsThePath) {
    struct Case {
        const char* name;
        std::function<void(sim::SimKeyboard&)> fault;
        bool withLink;
    };
    // Three different causes must lead to the same message. In the last one the dialog has no
    // boot-mode callback at all, which has to count as a refusal and not be called.
    const Case cases[] = {
        {"reports refused", [](sim::SimKeyboard& k) { k.Faults().refuseWrites = true; }, true},
        {"keyboard unplugged", [](sim::SimKeyboard& k) { k.SetPlugged(false); }, true},
        {"no keyboard link yet", [](sim::SimKeyboard&) {}, false},
    };
    const std::string updater = RunnableUpdater();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Undoes the previous case's fault before setting the next, or the refused writes
            // would carry over into the unplugged case. The block ends before the click so that
            // the lock is free when BootModeReports takes it.
            std::lock_guard lock(sim_.keyboard.Lock());
            sim_.keyboard.Faults() = {};
            sim_.keyboard.SetPlugged(true);
            c.fault(sim_.keyboard);
        }
        prompt_.messages.clear();
        UpdateDialogServices services = Services();
        if (!c.withLink) services.enterBootMode = nullptr;
        Dlg::SetUpdaterPath(updater);
        auto dialog = Shown(std::move(services));
        dialog->Button(Dlg::kIdUpdate).click();
        EXPECT_EQ(prompt_.messages, Messages{"UPDATE_NO_BOOT_MODE"});
        EXPECT_EQ(Dlg::UpdaterPath(), updater);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(BootModeReports(), 0u);
        // The updater must not start unless the keyboard has entered boot mode.
        EXPECT_FALSE(fs::exists(Package() / "started-here"));
    }
}

TEST_F(UpdateDialogTest, APermittedFileThatIsNoProgramShowsTheThirdMessageAfterBootMode) {
    // The file passes the permission check, so the keyboard is switched; only the start itself fails.
    const std::string updater = PackageFile("updater", std::string("\x7f\x01\x02garbage", 10), fs::perms::owner_all);
    auto dialog = Shown();
    Choose(*dialog, updater);
    dialog->Button(Dlg::kIdUpdate).click();
    EXPECT_EQ(prompt_.messages, Messages{"UPDATE_CANNOT_RUN"});
    // One report was sent, in contrast to the file without the run permission, where the same
    // message appears with nothing sent.
    EXPECT_EQ(BootModeReports(), 1u);
    EXPECT_TRUE(dialog->isVisible());
    // The path is cleared once boot mode was entered, even though the start failed; a refusal
    // before that point keeps it.
    EXPECT_EQ(Dlg::UpdaterPath(), "");
}

TEST_F(UpdateDialogTest, CancelUpdateClearsThePathAndCloses) {
    // The path is set before the dialog is shown, as if left by an earlier one, so the label has
    // something to show.
    Dlg::SetUpdaterPath(RunnableUpdater());
    auto dialog = Shown();
    EXPECT_FALSE(dialog->PathLabelText().isEmpty()) << "a showing shows the path the previous one left";
    dialog->Button(Dlg::kIdCancelUpdate).click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Dlg::UpdaterPath(), "");
    EXPECT_TRUE(Received().empty());
}

TEST_F(UpdateDialogTest, BackupReportsWhetherTheWindowsBackupSaved) {
    struct Case {
        const char* name;
        BackupOutcome outcome;
        Messages messages;
    };
    const Case cases[] = {
        {"saved", BackupOutcome::Saved, {"UPDATE_BACKUP_DONE"}},
        {"save failed", BackupOutcome::Failed, {"UPDATE_BACKUP_FAILED"}},
        {"save dialog cancelled", BackupOutcome::Cancelled, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt_.messages.clear();
        int backups = 0;
        UpdateDialogServices services = Services();
        // Captures the case and the counter by reference, which holds because the dialog is gone
        // by the end of each round.
        services.backup = [&] {
            ++backups;
            return c.outcome;
        };
        auto dialog = Shown(std::move(services));
        dialog->Button(Dlg::kIdBackup).click();
        EXPECT_EQ(backups, 1);
        // A cancelled save gives no message at all, since the user already knows; the other two
        // outcomes give one each.
        EXPECT_EQ(prompt_.messages, c.messages);
        EXPECT_TRUE(dialog->isVisible());
    }
    // Without a backup to run the button is off.
    EXPECT_FALSE(Shown()->Button(Dlg::kIdBackup).isEnabled());
}

TEST_F(UpdateDialogTest, ControlsSitWhereTheLayoutPutsThem) {
    auto dialog = Shown();
    EXPECT_EQ(dialog->size(), QSize(440, 182));
    struct Case {
        int id;
        QRect rect;
    };
    for (const Case& c : {Case{Dlg::kIdOpen, {16, 126, 48, 40}}, Case{Dlg::kIdBackup, {72, 126, 48, 40}},
                          Case{Dlg::kIdUpdate, {320, 126, 48, 40}}, Case{Dlg::kIdCancelUpdate, {376, 126, 48, 40}}}) {
        EXPECT_EQ(dialog->Button(c.id).geometry(), c.rect) << c.id;
        // A button's face offset equals its own top left corner: Open sits at 16,126 and has the
        // offset 16,126.
        EXPECT_EQ(dialog->Button(c.id).FaceOffset(), c.rect.topLeft()) << c.id;
    }
    EXPECT_FALSE(dialog->findChild<QComboBox*>()->isVisible());
}

TEST_F(UpdateDialogTest, TheEntryAsksFirstThenOffersTheBackupThenShowsTheDialog) {
    // Declined: nothing else happens.
    prompt_.answer = false;
    int backups = 0;
    auto services = [&] {
        UpdateDialogServices s = Services();
        s.backup = [&] {
            ++backups;
            return BackupOutcome::Saved;
        };
        return s;
    };
    EXPECT_FALSE(Dlg::ConfirmAndShow(nullptr, services()));
    ASSERT_EQ(prompt_.questions.size(), 1u);
    EXPECT_EQ(prompt_.questions[0], std::make_pair(std::string("UPDATE_CONFIRM"), false));
    EXPECT_EQ(backups, 0);

    // Accepted with the backup: the backup runs, then the dialog shows until Cancel update.
    prompt_.questions.clear();
    prompt_.answer = true;
    bool sawDialog = false;
    // ConfirmAndShow blocks while its dialog is open, so the click on Cancel update is queued
    // first and runs in the dialog's event loop. That click is what lets the call return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<Dlg*>(QApplication::activeModalWidget());
        sawDialog = dialog != nullptr && dialog->isVisible();
        if (dialog != nullptr) dialog->Button(Dlg::kIdCancelUpdate).click();
    });
    // True means the dialog was shown, not that an update ran: here it was cancelled and the
    // keyboard received nothing.
    EXPECT_TRUE(Dlg::ConfirmAndShow(nullptr, services()));
    EXPECT_TRUE(sawDialog);
    ASSERT_EQ(prompt_.questions.size(), 2u);
    EXPECT_EQ(prompt_.questions[1], std::make_pair(std::string("UPDATE_BACKUP_FIRST"), true));
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(prompt_.messages, Messages{"UPDATE_BACKUP_DONE"});
    EXPECT_TRUE(Received().empty());
}

}  // namespace
}  // namespace tessel
