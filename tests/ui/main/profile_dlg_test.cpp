// The profile manager on the offscreen platform: the list filled from the profile cache, the single-check
// list, Add, Load and Delete, Apply into the settings and the active profile, Cancel forgetting everything
// since the last Apply, and the open count.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTableWidget>
#include <filesystem>
#include <map>
#include <optional>

#include "base/memory_settings_store.h"
#include "base/settings_names.h"
#include "config/image_file.h"
#include "profiles/profile_cache.h"
#include "profiles/profile_list.h"
#include "tests/support/fakes.h"
#include "tests/support/qt_helpers.h"
#include "ui/main/profile_dlg.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using Dlg = CTessel_DlgProfile;

// The skin layout the dialog reads during the tests. Every rectangle fits the 500 by 318
// background that SetUp saves: the rightmost button starts at 444 and is 40 wide, so it ends at
// 484, as does the list with 16 plus 468.
constexpr const char* kLayout =
    "[SCREEN]\nMain=profile_back.jpg\nMask=profile_mask.bmp\n"
    "[BUTTONINFO]\nPROGRAM_LIST=16,58,468,196\nFUNC_ADD=16,270,40,32\nFUNC_LOAD=62,270,40,32\n"
    "FUNC_DELETE=108,270,40,32\nCONTROL2_APPLY=352,270,40,32\nCONTROL_OK=398,270,40,32\n"
    "CONTROL_CANCEL=444,270,40,32\n";
// The settings entries the tests look at: the row count and the paths of up to five rows.
constexpr int kEntriesLooked = 6;

using Entries = std::map<std::string, std::optional<std::string>>;

// Shared setup for the dialog tests. The service callbacks capture this fixture and log into
// calls_, so a dialog built from Services() must not outlive it. Tests steer the dialog through
// active_ and answer_, then compare the table, the store, the prompt and the log.
class ProfileDialogTest : public testing::Test {
protected:
    // The skin has to be on disk before a dialog is prepared, since Prepare fails without its
    // background. AMissingBackgroundIsReportedAndTheDialogIsNotOpened removes one of these files
    // again.
    void SetUp() override {
        dir_.Write("Skins/Profile.ini", kLayout);
        test::SaveImage(dir_, "Skins/profile_back.jpg", test::Solid(500, 318, Qt::darkGray));
        test::SaveImage(dir_, "Skins/profile_mask.bmp", test::Solid(500, 318, Qt::black));
        for (const char* face : {"Skins/Profile_normal.jpg", "Skins/Profile_over.jpg", "Skins/Profile_down.jpg"})
            test::SaveImage(dir_, face, test::CoordinateImage(600, 418));
    }

public:
    // Reached from the edits of the table-driven tests too.
    fs::path UserFolder() const { return dir_.Path() / "user"; }
    // The tests expect this one path, built for index 0, in all three profile rows, so rows 0 to 2
    // can't be told apart by path, only by name and position.
    std::string CachePath() const { return GetProfileCachePath(UserFolder(), 0).string(); }
    std::string UserFile(const std::string& name) const { return (UserFolder() / name).string(); }

    // Builds services that act on the fixture instead of a device or real file dialogs.
    // settlePendingEdits stays unset, and the tests that use these services unchanged still expect
    // Apply to work, so the dialog has to accept an empty one.
    ProfileDialogServices Services() {
        ProfileDialogServices services;
        services.paths = BuildFixedPaths(dir_.Path(), "tessel");
        services.userFolder = UserFolder();
        services.settings = &store_;
        services.prompt = &prompt_;
        // Returns the key itself as the text, so expectations name keys such as PROFILE_1 and
        // don't depend on a language.
        services.text = [](std::string_view key) { return std::string(key); };
        // Read when the dialog asks, not when the services are built, so a test sets active_
        // before it calls Shown().
        services.activeProfile = [this] { return active_; };
        // Only logs the request and leaves active_ alone. A dialog prepared again after an Apply
        // therefore still sees the profile the test chose.
        services.setActiveProfile = [this](int index) { calls_.push_back("select " + std::to_string(index)); };
        services.reloadProfile = [this] { calls_.push_back("reload"); };
        services.openHelp = [this] { calls_.push_back("help"); };
        // An empty answer_ stands for a cancelled file dialog. The suggested path is kept so that
        // a test can check what the user would have been offered.
        services.chooseNewFile = [this](QWidget*, const fs::path& suggested) {
            suggestions_.push_back(suggested);
            return answer_;
        };
        services.chooseExistingFile = [this](QWidget*, const fs::path&) { return answer_; };
        services.reportSkinFailure = [this](const std::string& line) { calls_.push_back("skin " + line); };
        return services;
    }
    // A prepared, visible dialog.
    std::unique_ptr<Dlg> Shown() {
        // EXPECT is used here because the ASSERT macros return without a value and so don't
        // compile in a function that returns the dialog. After a failed Prepare the test runs on
        // with the failure recorded.
        auto dialog = std::make_unique<Dlg>(Services());
        EXPECT_EQ(dialog->Prepare(), "");
        dialog->show();
        return dialog;
    }
    // The answer must be set before the click, because click() runs the button's handler, and with
    // it chooseNewFile, before it returns.
    void Add(Dlg& dialog, const std::string& path) {
        answer_ = path;
        dialog.Button(Dlg::kIdAdd).click();
    }
    // Works as Add does, but through chooseExistingFile. The path need not exist: several tests
    // load names such as Extra.fwc that they never write.
    void Load(Dlg& dialog, const std::string& path) {
        answer_ = path;
        dialog.Button(Dlg::kIdLoad).click();
    }
    // What the user does with the mouse: the check box of the row changes.
    static void ClickCheckBox(Dlg& dialog, int row) {
        // A row outside the table gives a null item. The assertion then leaves this helper only;
        // the calling test goes on with the failure recorded.
        QTableWidgetItem* item = dialog.List().item(row, Dlg::kColumnActive);
        ASSERT_NE(item, nullptr);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // Reads the check boxes from the table itself and returns all that are set, so two rows
    // checked at once show up as a wrong result instead of hiding behind the first.
    static std::vector<int> CheckedRows(Dlg& dialog) {
        std::vector<int> rows;
        for (int row = 0; row < dialog.RowCount(); ++row)
            if (dialog.List().item(row, Dlg::kColumnActive)->checkState() == Qt::Checked) rows.push_back(row);
        return rows;
    }
    // Takes a snapshot of PROFILE00 to PROFILE05 that can be compared as a whole. An entry that
    // isn't in the store becomes nullopt, which keeps it distinct from one stored as an empty
    // string.
    Entries StoredEntries() const {
        Entries entries;
        for (int n = 0; n < kEntriesLooked; ++n) {
            const auto value = store_.Read(names::kProfileKey, ProfileEntryName(n));
            entries[ProfileEntryName(n)] = value ? std::optional(value->text) : std::nullopt;
        }
        return entries;
    }

protected:
    test::TempFolder dir_;
    MemorySettingsStore store_;
    test::RecordingPrompt prompt_;
    // The index activeProfile reports; -1 means that no profile is active and no row starts
    // checked.
    int active_ = -1;
    std::string answer_;
    std::vector<fs::path> suggestions_;
    // One log for all callbacks, so that a comparison checks their order as well as their
    // arguments.
    std::vector<std::string> calls_;
};

// No case presses Apply, so the store stays empty and each new dialog starts from the same three
// rows.
TEST_F(ProfileDialogTest, StartsWithTheCacheFileForEachProfileAndTheActiveOneChecked) {
    struct Case {
        const char* name;
        int active;
        std::vector<int> checked;
    };
    const Case cases[] = {{"no keyboard", -1, {}}, {"profile 1 active", 1, {1}}, {"profile 2 active", 2, {2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        active_ = c.active;
        auto dialog = Shown();
        ASSERT_EQ(dialog->RowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(dialog->RowPath(row), CachePath());
            // The cache file stands for the on-board profile of its row, named in the user's language.
            EXPECT_EQ(dialog->List().item(row, Dlg::kColumnName)->text().toStdString(),
                      "PROFILE_" + std::to_string(row + 1));
            // Joining an empty path appends a separator, so the folder column is expected to end
            // in one.
            EXPECT_EQ(dialog->List().item(row, Dlg::kColumnFolder)->text().toStdString(), (UserFolder() / "").string());
        }
        EXPECT_EQ(CheckedRows(*dialog), c.checked);
        EXPECT_FALSE(dialog->ChangesPending());
        EXPECT_FALSE(dialog->Button(Dlg::kIdApply).isEnabled());
        EXPECT_EQ(dialog->List().horizontalHeaderItem(Dlg::kColumnActive)->text().toStdString(),
                  "PROFILE_COLUMN_ACTIVE");
    }
}

TEST_F(ProfileDialogTest, AddCreatesADefaultProfileFileAndApplyWritesEveryRow) {
    auto dialog = Shown();
    const std::string added = UserFile("Gaming.fwc");
    Add(*dialog, added);

    // The save dialog suggests the new-profile name in the per-user folder, which exists by then.
    ASSERT_EQ(suggestions_.size(), 1u);
    EXPECT_EQ(suggestions_[0], UserFolder() / "PROFILE_NEW");
    EXPECT_TRUE(fs::is_directory(UserFolder()));
    // A well-formed default image file with no macros and no texts.
    const std::vector<uint8_t> bytes = test::ReadBytes(added);
    // The size is asserted first because the span below covers kImageHeaderSize bytes from data()
    // without checking that they are there.
    ASSERT_EQ(bytes.size(), kImageSize);
    EXPECT_TRUE(ImageHeaderWellFormed(std::span<const uint8_t, kImageHeaderSize>(bytes.data(), kImageHeaderSize),
                                      bytes.size()));
    ASSERT_EQ(dialog->RowCount(), 4);
    // The name column shows the file name without its extension: Gaming.fwc becomes Gaming.
    EXPECT_EQ(dialog->List().item(3, Dlg::kColumnName)->text().toStdString(), "Gaming");
    EXPECT_EQ(dialog->RowPath(3), added);
    EXPECT_TRUE(dialog->ChangesPending());
    EXPECT_TRUE(dialog->Button(Dlg::kIdApply).isEnabled());
    // Add has already made the file on disk at this point; what waits for Apply is the list in the
    // settings.
    EXPECT_EQ(store_.WriteCount(), 0) << "nothing written before Apply";

    dialog->Button(Dlg::kIdApply).click();
    // PROFILE00 holds the row count and the paths count from one, so row 3 is stored as PROFILE04.
    // The nullopt for PROFILE05 shows that nothing is written past the last row.
    const Entries expected = {{"PROFILE00", "4"},         {"PROFILE01", CachePath()}, {"PROFILE02", CachePath()},
                              {"PROFILE03", CachePath()}, {"PROFILE04", added},       {"PROFILE05", std::nullopt}};
    EXPECT_EQ(StoredEntries(), expected);
    EXPECT_FALSE(dialog->ChangesPending());
    EXPECT_FALSE(dialog->Button(Dlg::kIdApply).isEnabled());
    // The selection comes before the reload. It is -1 because active_ was -1 and no row was
    // checked.
    EXPECT_EQ(calls_, (std::vector<std::string>{"select -1", "reload"}));

    // After a restart the manager lists the applied rows again, the added profile among them.
    dialog.reset();
    auto restarted = Shown();
    ASSERT_EQ(restarted->RowCount(), 4);
    EXPECT_EQ(restarted->List().item(3, Dlg::kColumnName)->text().toStdString(), "Gaming");
    EXPECT_EQ(restarted->RowPath(3), added);
}

TEST_F(ProfileDialogTest, AListThatCannotBeSavedIsReported) {
    auto dialog = Shown();
    Add(*dialog, UserFile("Gaming.fwc"));
    // The store fails only from here on, after the dialog has read its list, so the message comes
    // from the write that Apply attempts.
    store_.SetAvailable(false);
    dialog->Button(Dlg::kIdApply).click();
    EXPECT_EQ(prompt_.messages, (std::vector<std::string>{"PROFILE_LIST_SAVE_FAILED"}));
}

TEST_F(ProfileDialogTest, AFileThatCannotBeMadeIsReportedAndAddsNoRow) {
    auto dialog = Shown();
    // With the user folder in place, the missing subfolder is the one reason left for the file
    // creation to fail.
    fs::create_directories(UserFolder());
    Add(*dialog, (UserFolder() / "missing-folder" / "x.fwc").string());
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"PROFILE_CREATE_FAILED"});
    EXPECT_EQ(dialog->RowCount(), 3);
    EXPECT_FALSE(dialog->Button(Dlg::kIdApply).isEnabled());

    // A cancelled save dialog does nothing at all.
    prompt_.messages.clear();
    Add(*dialog, "");
    EXPECT_TRUE(prompt_.messages.empty());
    EXPECT_EQ(dialog->RowCount(), 3);
}

TEST_F(ProfileDialogTest, LoadListsTheChosenFileWithoutReadingIt) {
    auto dialog = Shown();
    const std::string chosen = (dir_.Path() / "elsewhere" / "old.fwc").string();
    // Content that no image check would accept: the row must appear all the same, and the file
    // must keep these bytes.
    dir_.Write("elsewhere/old.fwc", "not an image file");
    Load(*dialog, chosen);
    ASSERT_EQ(dialog->RowCount(), 4);
    EXPECT_EQ(dialog->RowPath(3), chosen);
    EXPECT_EQ(dialog->List().item(3, Dlg::kColumnFolder)->text().toStdString(),
              (dir_.Path() / "elsewhere" / "").string());
    EXPECT_EQ(test::ReadText(chosen), "not an image file");
    EXPECT_TRUE(dialog->Button(Dlg::kIdApply).isEnabled());
}

TEST_F(ProfileDialogTest, DeleteRemovesTheSelectedRowAndSelectsTheNextOrElseThePrevious) {
    struct Case {
        const char* name;
        int selected;  // -1: none
        int rowsLeft;
        int selectedAfter;
    };
    // The list has four rows before the deletion. Deleting row 1 moves the old row 2 up to 1,
    // which becomes selected; deleting row 3 leaves nothing after it, so row 2 is selected; with
    // no selection all four rows stay.
    const Case cases[] = {{"middle row", 1, 3, 1}, {"last row", 3, 3, 2}, {"nothing selected", -1, 4, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfileList(store_, {});  // each case starts from the three cache rows, not the last case's list
        auto dialog = Shown();
        const std::string added = UserFile("Extra.fwc");
        Load(*dialog, added);
        // Applying the loaded row disables Apply again, so its state at the end of the case
        // depends on the deletion alone.
        dialog->Button(Dlg::kIdApply).click();
        // Drops whatever selection the earlier steps left, which the case with nothing selected
        // relies on.
        dialog->List().clearSelection();
        if (c.selected >= 0) dialog->List().selectRow(c.selected);
        dialog->Button(Dlg::kIdDelete).click();
        EXPECT_EQ(dialog->RowCount(), c.rowsLeft);
        const QModelIndexList selected = dialog->List().selectionModel()->selectedRows();
        EXPECT_EQ(selected.isEmpty() ? -1 : selected.constFirst().row(), c.selectedAfter);
        EXPECT_EQ(dialog->Button(Dlg::kIdApply).isEnabled(), c.selected >= 0);
        if (c.selected == 3) {
            EXPECT_EQ(dialog->RowPath(2), CachePath());
        }
    }
}

TEST_F(ProfileDialogTest, CheckingOneRowUnchecksTheOthers) {
    active_ = 0;
    auto dialog = Shown();
    Load(*dialog, UserFile("Fourth.fwc"));
    // Clears the pending state caused by Load, so that the change seen below can only come from
    // the check box.
    dialog->Button(Dlg::kIdApply).click();
    ASSERT_FALSE(dialog->ChangesPending());

    ClickCheckBox(*dialog, 2);
    EXPECT_EQ(CheckedRows(*dialog), std::vector<int>{2});
    EXPECT_TRUE(dialog->ChangesPending());
    EXPECT_TRUE(dialog->Button(Dlg::kIdApply).isEnabled());
    ClickCheckBox(*dialog, 3);
    EXPECT_EQ(CheckedRows(*dialog), std::vector<int>{3});
    // Unchecking the checked row leaves none checked.
    ClickCheckBox(*dialog, 3);
    EXPECT_EQ(CheckedRows(*dialog), std::vector<int>{});
}

TEST_F(ProfileDialogTest, ApplySelectsTheCheckedRowAndABeyondTheProfilesSelectsTheFirst) {
    struct Case {
        const char* name;
        int row;  // the row the user checks; -1: the initial check is removed
        std::string selected;
    };
    // Rows 0 to 2 stand for on-board profiles and are selected by their own index. Rows 3 and 4
    // are added files without a profile of their own, so Apply selects profile 0 for them.
    const Case cases[] = {{"row 0", 0, "select 0"},
                          {"row 2", 2, "select 2"},
                          {"added row 3", 3, "select 0"},
                          {"added row 4", 4, "select 0"},
                          {"none", -1, "select -1"}};
    // The store is not reset between cases, so later dialogs start with the rows applied before.
    // Rows 3 and 4 are added files in each case, which is all the expectations need.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        active_ = 1;
        calls_.clear();
        auto dialog = Shown();
        Add(*dialog, UserFile("A.fwc"));
        Add(*dialog, UserFile("B.fwc"));
        // Row 1 starts checked because active_ is 1, so for the -1 case this click removes the
        // check instead of setting one.
        ClickCheckBox(*dialog, c.row >= 0 ? c.row : 1);
        dialog->Button(Dlg::kIdApply).click();
        EXPECT_EQ(calls_, (std::vector<std::string>{c.selected, "reload"}));
    }
}

TEST_F(ProfileDialogTest, CancelAfterAddOrDeleteLeavesTheSettingsAsTheyWere) {
    struct Case {
        const char* name;
        std::function<void(ProfileDialogTest&, Dlg&)> edit;
    };
    // The edits get the fixture as a parameter because these lambdas capture nothing; that is why
    // the helpers they call are public.
    const Case cases[] = {{"add", [](ProfileDialogTest& t, Dlg& d) { t.Add(d, t.UserFile("New.fwc")); }},
                          {"delete",
                           [](ProfileDialogTest&, Dlg& d) {
                               d.List().selectRow(0);
                               d.Button(Dlg::kIdDelete).click();
                           }},
                          {"load and check", [](ProfileDialogTest& t, Dlg& d) {
                               t.Load(d, t.UserFile("Other.fwc"));
                               ClickCheckBox(d, 3);
                           }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        active_ = 2;
        auto dialog = Shown();
        // Row 2 starts checked, so the first click clears it and the second sets it again. Qt
        // ignores click() on a disabled button, so without these changes the Apply below would
        // write nothing.
        ClickCheckBox(*dialog, 2);
        ClickCheckBox(*dialog, 2);
        dialog->Button(Dlg::kIdApply).click();  // the list as it was last applied (the two clicks enable Apply)
        const Entries before = StoredEntries();
        // Counted as well as compared: writing the same values again would leave the entries equal
        // but raise the count.
        const int writes = store_.WriteCount();
        calls_.clear();

        c.edit(*this, *dialog);
        dialog->Button(Dlg::kIdCancel).click();
        EXPECT_EQ(StoredEntries(), before);
        EXPECT_EQ(store_.WriteCount(), writes);
        EXPECT_TRUE(calls_.empty()) << calls_.front();
        EXPECT_FALSE(dialog->IsOpen());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->ChangesPending());

        // Opened again, the dialog shows the profiles' rows only.
        ASSERT_EQ(dialog->Prepare(), "");
        EXPECT_EQ(dialog->RowCount(), 3);
        // Row 2 is checked again because active_ is still 2; the edit made before Cancel has no
        // effect on the new list.
        EXPECT_EQ(CheckedRows(*dialog), std::vector<int>{2});
        dialog->AskToClose();
    }
}

// The window settles its pending key and macro edits before Apply reloads the configuration; when it cannot
// (applying them failed), Apply does nothing and OK leaves the dialog open with the list as the user left it.
TEST_F(ProfileDialogTest, EditsTheWindowCannotSettleStopTheApplyAndKeepTheDialogOpen) {
    bool settled = false;
    ProfileDialogServices services = Services();
    // Captures settled by reference, so the test can change the answer later for the same dialog.
    services.settlePendingEdits = [&] {
        calls_.push_back("settle");
        return settled;
    };
    Dlg dialog(std::move(services));
    ASSERT_EQ(dialog.Prepare(), "");
    dialog.show();
    Add(dialog, UserFile("New.fwc"));
    const int writes = store_.WriteCount();

    dialog.Button(Dlg::kIdApply).click();
    dialog.Button(Dlg::kIdOk).click();
    // One settle for Apply and one for OK, with neither a selection nor a reload after them: a
    // refusal stops both buttons before anything is written.
    EXPECT_EQ(calls_, (std::vector<std::string>{"settle", "settle"}));
    EXPECT_EQ(store_.WriteCount(), writes);
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_TRUE(dialog.ChangesPending());

    settled = true;
    calls_.clear();
    dialog.Button(Dlg::kIdOk).click();
    EXPECT_EQ(calls_, (std::vector<std::string>{"settle", "select -1", "reload"}));
    EXPECT_EQ(StoredEntries()["PROFILE00"], "4");
    EXPECT_FALSE(dialog.IsOpen());
}

TEST_F(ProfileDialogTest, OpenCountFollowsTheDialogOnScreen) {
    // Built without Shown(), because the count has to be looked at before the dialog is first
    // opened.
    auto dialog = std::make_unique<Dlg>(Services());
    EXPECT_EQ(dialog->OpenCount(), 0);
    EXPECT_TRUE(dialog->AskToClose()) << "a closed dialog never refuses";
    EXPECT_EQ(dialog->OpenCount(), 0);

    ASSERT_EQ(dialog->Prepare(), "");
    dialog->show();
    EXPECT_EQ(dialog->OpenCount(), 1);
    // OK applies, then closes as Cancel does.
    dialog->Button(Dlg::kIdOk).click();
    EXPECT_EQ(dialog->OpenCount(), 0);
    EXPECT_EQ(calls_, (std::vector<std::string>{"select -1", "reload"}));
    EXPECT_EQ(StoredEntries()["PROFILE00"], "3");

    ASSERT_EQ(dialog->Prepare(), "");
    dialog->show();
    EXPECT_TRUE(dialog->AskToClose());
    EXPECT_EQ(dialog->OpenCount(), 0);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ProfileDialogTest, ASwitchFromTheWindowChecksItsRowAndClearsPendingEdits) {
    auto dialog = Shown();
    ClickCheckBox(*dialog, 0);
    ASSERT_TRUE(dialog->ChangesPending());
    // The call stands for a profile switch made outside the dialog. It overrides the user's
    // unsaved check on row 0 and leaves row 2 as the only one checked.
    dialog->OnProfileSelected(2);
    EXPECT_EQ(CheckedRows(*dialog), std::vector<int>{2});
    EXPECT_FALSE(dialog->ChangesPending());
    EXPECT_FALSE(dialog->Button(Dlg::kIdApply).isEnabled());
}

TEST_F(ProfileDialogTest, F1OpensTheHelp) {
    auto dialog = Shown();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers the event before it returns and doesn't take ownership, so the event may
    // live on the stack and the log can be checked at once.
    QCoreApplication::sendEvent(dialog.get(), &press);
    EXPECT_EQ(calls_, std::vector<std::string>{"help"});
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ProfileDialogTest, AMissingBackgroundIsReportedAndTheDialogIsNotOpened) {
    fs::remove(dir_.Path() / "Skins/profile_back.jpg");
    // Shown() would record a failure here, as it expects Prepare to succeed, so the dialog is
    // built directly and opened with Run.
    Dlg dialog(Services());
    EXPECT_FALSE(dialog.Run());
    EXPECT_FALSE(dialog.IsOpen());
    ASSERT_EQ(calls_.size(), 1u);
    // Only the file name is looked for, which leaves the wording of the rest of the reported line
    // free to change.
    EXPECT_NE(calls_[0].find("profile_back.jpg"), std::string::npos) << calls_[0];
}

}  // namespace
}  // namespace tessel
