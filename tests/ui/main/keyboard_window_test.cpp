// The main window following the keyboard: arrival, removal and the G-key bank, against the in-process
// simulated keyboard on the offscreen platform.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "base/language_text.h"
#include "base/memory_settings_store.h"
#include "base/settings_names.h"
#include "config/image_file.h"
#include "config/key_button_map.h"
#include "config/switch_flags.h"
#include "device/command_set.h"
#include "profiles/profile_list.h"
#include "tests/support/fakes.h"
#include "tests/support/qt_helpers.h"
#include "tests/support/sim_link.h"
#include "tests/ui/main/sim_keyboard_window.h"
#include "tests/support/sim_keys.h"
#include "ui/framework/private_messages.h"
#include "ui/main/main_window_events.h"
#include "ui/main/tessel_dlg.h"

namespace tessel {
namespace {

using test::kKeyAControl;
using test::kKeyAPosition;
using test::kKeyBPosition;
// Sends commands and private messages to a main window with a simulated keyboard behind it, and
// checks the window, the working configuration, the prompts and the keyboard's memory. A typical
// test prepares the keyboard's memory, delivers the arrival so that the window loads it, acts, and
// compares what was sent or shown. Helpers that touch the working configuration or the keyboard
// take the matching lock themselves, so they are called with that lock free. Edits are put into
// the configuration directly and then marked as pending, since an Apply looks at that mark.
constexpr int kG1 = 1000, kG2 = 1001;

uint32_t MessageNumber(PrivateMessage m) { return static_cast<uint32_t>(m); }

// Adds to the base fixture the answers a user or the system would give: the G-key bank, the chosen
// file and the language. The window asks for these through functions that read the members when
// called, so a test may change them between steps.
class KeyboardWindowTest : public test::SimKeyboardWindowTest {
protected:
    void SetUp() override {
        MainWindowServices services = WindowServices();
        // Read once, here, so a test class that wants the installed texts has to set it before
        // SetUp runs.
        if (realTexts_) {
            // The installed language files, in the language the test chooses.
            services.lookup = [](TextSection section, std::string_view key, int index) {
                return LoadLangSection(TESSEL_OUTPUT_DIR, section, key, index);
            };
            services.languageIndex = [this] { return language_; };
        }
        // Takes the place of the file dialog for both backup and restore; the argument it is given
        // makes no difference here.
        services.chooseConfigurationFile = [this](bool) { return chosenFile_; };
        // Notes the key's control number and opens nothing, so a test can tell whether and for
        // which keys the editor was asked for.
        services.openKeyEditor = [this](int id, uint16_t, bool) { editorOpenedFor_.push_back(id); };
        // A fatal failure inside OpenWindow ends just that function. This check ends SetUp too,
        // before the window is used below.
        ASSERT_NO_FATAL_FAILURE(OpenWindow(std::move(services)));
        KeyboardConnection connection = SimConnection();
        // Replaces the base fixture's answer before the connection is moved into the window;
        // afterwards this local object is no longer the one in use.
        connection.gKeyBankIsB = [this] { return bankB_; };
        window_->ConnectKeyboard(std::move(connection));
    }

    // A message to the window, and what the keyboard model does for it carried out and drawn.
    void Deliver(PrivateMessage m, uint32_t tag) {
        // The tag matters: an arrival sent with tag 0 does nothing. Settling afterwards lets the
        // caller check the window straight away.
        window_->OnPrivateMessage(MessageNumber(m), tag, 0);
        Settle();
    }
    // Settles first, so that reports still on their way from the last step are in the count. Tests
    // take it before and after a step and compare. The lock is taken after settling, because the
    // work being waited for may need the keyboard.
    std::size_t ReportsReceived() {
        Settle();
        std::lock_guard lock(sim_.keyboard.Lock());
        return sim_.keyboard.Received().size();
    }
    // On the keyboard: profile `profile` is active and its key A sends what key B sends by default.
    void KeyboardWithKeyARemapped(int profile) {
        std::lock_guard lock(sim_.keyboard.Lock());
        auto& memory = sim_.keyboard.Memory();
        memory.settings[kSettingsActiveProfile] = static_cast<uint8_t>(profile);
        auto* block = memory.keyBlocks.data() + profile * kKeyBlockStride;
        // Copies B's three bytes over A's within the same profile. This gives A the default
        // meaning of B as long as that profile's B entry is still the default one.
        std::copy_n(block + kKeyBPosition * 3, 3, block + kKeyAPosition * 3);
    }
    // Sets the record's kind to 1, which is enough for it to count as assigned and to change the
    // block sent. The window is not told, so a test that wants an Apply also calls
    // SetChangesPending.
    void AssignInActiveProfile(uint16_t record) {
        std::lock_guard lock(sets_.WorkingConfigLock);
        sets_.WorkingConfig.image->Block(app_.activeProfile.load())[record].kind = 1;
    }

    // Runs an Apply through the window's command and waits until it has finished.
    void ApplyAndWait(int command) {
        // The spy must exist before the command, because Finished can come while OnCommand is
        // still running; the count catches that case and wait the later one. The helper therefore
        // suits commands that do lead to Finished; with others it fails after ten seconds.
        QSignalSpy finished(&window_->Apply(), &ApplyController::Finished);
        window_->OnCommand(command);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
        Settle();
    }
    // A copy of profile `profile`'s block, taken under the lock, so it stays as it was for a
    // comparison after later writes.
    std::vector<uint8_t> KeyBlockOnTheKeyboard(int profile) {
        std::lock_guard lock(sim_.keyboard.Lock());
        const auto& memory = sim_.keyboard.Memory();
        const auto* block = memory.keyBlocks.data() + profile * kKeyBlockStride;
        return {block, block + kKeyBlockSize};
    }
    // What the keyboard itself calls its defaults, used to check a reset without writing expected
    // bytes into the test.
    std::vector<uint8_t> DefaultMatrixOfTheKeyboard() {
        std::lock_guard lock(sim_.keyboard.Lock());
        const auto& matrix = sim_.keyboard.Memory().defaultMatrix;
        return {matrix.begin(), matrix.end()};
    }
    // Key-block and macro-area writes the keyboard has received.
    std::size_t ConfigurationWritesReceived() {
        std::lock_guard lock(sim_.keyboard.Lock());
        std::size_t writes = 0;
        for (const Report& report : sim_.keyboard.Received()) {
            const uint8_t command = report[kReportCommandOffset];
            // The comparison adds 1 or 0. Writes of settings and lighting are left out, so a test
            // can say that the keys and macros were not sent whatever else was.
            writes += command == static_cast<uint8_t>(CommandCode::WriteKeyBlock) ||
                      command == static_cast<uint8_t>(CommandCode::WriteMacroArea);
        }
        return writes;
    }
    // Returns a copy of the whole memory, so two calls can be compared field for field. It does
    // not settle first; callers do that through the step before it.
    sim::SimMemory KeyboardMemory() {
        std::lock_guard lock(sim_.keyboard.Lock());
        return sim_.keyboard.Memory();
    }
    // Makes the keyboard fail its key-block reads, or stops that again. Other faults are left as
    // they are.
    void FailKeyBlockReads(bool fail) {
        std::lock_guard lock(sim_.keyboard.Lock());
        sim_.keyboard.Faults().failCommand =
            fail ? std::optional<uint8_t>(static_cast<uint8_t>(CommandCode::ReadKeyBlock)) : std::nullopt;
    }
    // The counterpart of AssignInActiveProfile: a kind other than 0 means assigned. It looks at
    // the working configuration, not at the keyboard, and follows the active profile of the
    // moment.
    bool WorkingRecordAssigned(uint16_t record) {
        std::lock_guard lock(sets_.WorkingConfigLock);
        return sets_.WorkingConfig.image->Block(app_.activeProfile.load())[record].kind != 0;
    }

    bool bankB_ = false;
    std::string chosenFile_;
    std::vector<int> editorOpenedFor_;
    bool realTexts_ = false;
    int language_ = 0;
};

// The window with the installed language files.
class KeyboardWindowInLanguagesTest : public KeyboardWindowTest {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so setting the flag here is early
    // enough for SetUp to choose the installed texts.
    KeyboardWindowInLanguagesTest() { realTexts_ = true; }

    // Every text the window shows or holds for showing: captions, tooltips, list lines, box contents and the
    // profile menu.
    std::vector<QString> ShownTexts() {
        std::vector<QString> texts = {window_->windowTitle()};
        // findChildren goes through the children's children as well and does not skip hidden
        // widgets. A widget may add several texts, and empty ones are kept; that does no harm to a
        // search for an unwanted word.
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            texts.push_back(w->toolTip());
            if (auto* b = qobject_cast<QAbstractButton*>(w)) texts.push_back(b->text());
            // The two texts are joined in one entry, which is good enough for searching but not
            // for comparing either of them.
            if (auto* b = qobject_cast<CPngButton*>(w)) texts.push_back(b->TooltipText() + b->SubCaption());
            if (auto* l = qobject_cast<QLabel*>(w)) texts.push_back(l->text());
            if (auto* e = qobject_cast<QLineEdit*>(w)) texts.push_back(e->text());
            if (auto* c = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < c->count(); ++i) texts.push_back(c->itemText(i));
        }
        // The menu's rows are actions and not widgets, so the search above does not find their
        // texts.
        for (QAction* action : window_->Profiles().ProfileMenu().actions()) texts.push_back(action->text());
        return texts;
    }
};

TEST_F(KeyboardWindowTest, ArrivalLoadsTheKeyboardsProfileMarksItsButtonAndReadsItsLighting) {
    KeyboardWithKeyARemapped(1);
    // Set so that the check below shows the arrival clearing it: what was loaded from the keyboard
    // leaves nothing to apply.
    window_->SetChangesPending(true);
    Deliver(PrivateMessage::Prof, kTagProf);

    EXPECT_EQ(window_->Profiles().MarkedProfile(), 1);
    EXPECT_EQ(window_->Sync().UiProfile(), 1);
    EXPECT_TRUE(window_->Keys().IsMarked(kKeyAControl));
    EXPECT_FALSE(window_->Keys().IsMarked(1075)) << "key B keeps its default";
    EXPECT_FALSE(window_->ChangesPending());
    // Control 1006 is the Apply button, the one the tests below press through ApplyAndWait.
    EXPECT_FALSE(window_->Button(1006).isEnabled());
    EXPECT_TRUE(window_->Lighting().State().has_value());
}

TEST_F(KeyboardWindowTest, ArrivalWithoutItsTagDoesNothing) {
    KeyboardWithKeyARemapped(1);
    const std::size_t before = ReportsReceived();
    Deliver(PrivateMessage::Prof, 0);
    EXPECT_EQ(ReportsReceived(), before);
    // -1 stands for no marked button, the state before an arrival has been accepted.
    EXPECT_EQ(window_->Profiles().MarkedProfile(), -1);
    EXPECT_FALSE(window_->Keys().IsMarked(kKeyAControl));
}

TEST_F(KeyboardWindowTest, RemovalClosesTheOpenDialogsAndThePresenceLogicHidesTheWindow) {
    // Shown first, since the test waits for the window to go from visible to hidden.
    window_->show();
    window_->OnCommand(command_id::kTrayAbout);
    ASSERT_NE(window_->AboutBox(), nullptr);
    ASSERT_TRUE(window_->AboutBox()->isVisible());

    MainWindowEvents events(*window_);
    // The events are raised from another thread, while Qt widgets may be touched from the window's
    // own thread alone. This puts the hand-over between the two to the test.
    std::thread presence([&] {
        events.KeyboardRemoved();
        events.HideMainWindow();
    });
    // Waiting comes before join. The window's thread has to keep handling events for the hand-over
    // to be carried out; joining first could leave both threads waiting for each other.
    EXPECT_TRUE(test::WaitUntil([&] { return !window_->isVisible(); }));
    presence.join();
    // Either outcome counts as closed: the box may be gone or merely hidden.
    EXPECT_TRUE(window_->AboutBox() == nullptr || !window_->AboutBox()->isVisible());
}

TEST_F(KeyboardWindowTest, TheGKeyBankChoosesTheCaptionsAndTheRecordsOfTheMarks) {
    Deliver(PrivateMessage::Prof, kTagProf);
    // G1's record in bank B is 265, while in bank A it is 256. Assigning just one of them makes
    // the mark depend on the bank.
    AssignInActiveProfile(GKeyRecord(0, true));  // G1 of bank B only
    struct Case {
        const char* name;
        bool bankB;
        const char* caption;
        bool g1Marked;
    };
    // The same assignment is looked at from both banks: with B the caption is B1 and G1 is marked,
    // with A the caption is A1 and the mark must go.
    const Case cases[] = {{"bank B: records 265..273", true, "B1", true},
                          {"bank A: records 256..264", false, "A1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bankB_ = c.bankB;
        // The lighting message is what makes the window ask for the bank again; changing bankB_
        // alone redraws nothing.
        Deliver(PrivateMessage::Led, kTagLed);
        EXPECT_EQ(window_->Keys().Button(kG1)->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(window_->Keys().IsMarked(kG1), c.g1Marked);
        EXPECT_FALSE(window_->Keys().IsMarked(kG2));
        EXPECT_TRUE(window_->Keys().Button(1140)->text().isEmpty()) << "G6 has no caption";
    }
}

TEST_F(KeyboardWindowTest, ApplyWithNothingPendingSendsNothingAndStaysDisabled) {
    Deliver(PrivateMessage::Prof, kTagProf);
    const std::size_t before = ReportsReceived();
    // Finished is reported for an Apply with nothing to send as well, otherwise this helper would
    // run into its time limit.
    ApplyAndWait(1006);
    EXPECT_EQ(ReportsReceived(), before);
    EXPECT_FALSE(window_->Button(1006).isEnabled());
}

TEST_F(KeyboardWindowTest, ApplyThatCannotReachTheKeyboardKeepsTheEditsPending) {
    struct Case {
        const char* name;
        std::function<void(sim::SimKeyboard&)> fault;
    };
    // One case fails a single command, the other has the keyboard take no report at all. The edits
    // must survive both.
    const Case cases[] = {
        {"key-block writes answered 0xFE",
         [](sim::SimKeyboard& k) { k.Faults().failCommand = static_cast<uint8_t>(CommandCode::WriteKeyBlock); }},
        {"keyboard refuses every report", [](sim::SimKeyboard& k) { k.Faults().refuseWrites = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from a new arrival, which reads the keyboard again and clears the
        // edits left pending by the round before.
        Deliver(PrivateMessage::Prof, kTagProf);
        AssignInActiveProfile(0x1E);
        window_->SetChangesPending(true);
        {
            // The fault is put in after the arrival; set any earlier, it could spoil the loading
            // the round depends on.
            std::lock_guard lock(sim_.keyboard.Lock());
            c.fault(sim_.keyboard);
        }
        ApplyAndWait(1006);
        EXPECT_TRUE(window_->ChangesPending());
        EXPECT_TRUE(window_->Button(1006).isEnabled());
        std::lock_guard lock(sim_.keyboard.Lock());
        // Takes the fault away for the next round's arrival. The lock ends with the loop body,
        // before that arrival needs the keyboard.
        sim_.keyboard.Faults() = sim::SimFaults{};
    }
}

TEST_F(KeyboardWindowTest, ApplySendsThePendingEditsAndDisablesItself) {
    Deliver(PrivateMessage::Prof, kTagProf);
    AssignInActiveProfile(0x1E);
    window_->SetChangesPending(true);
    const std::vector<uint8_t> before = KeyBlockOnTheKeyboard(0);
    ApplyAndWait(1006);
    // The text after << is evaluated on a failure alone, so front() is not reached while the list
    // is empty.
    EXPECT_TRUE(prompt_.messages.empty()) << prompt_.messages.front();
    EXPECT_FALSE(window_->ChangesPending());
    EXPECT_FALSE(window_->Button(1006).isEnabled());
    EXPECT_NE(KeyBlockOnTheKeyboard(0), before);
}

TEST_F(KeyboardWindowTest, DefaultAnsweredNoChangesNothingAndYesResetsTheKeysAndApplies) {
    KeyboardWithKeyARemapped(0);
    Deliver(PrivateMessage::Prof, kTagProf);
    // Shows that the remapped key was loaded as assigned, so that finding it cleared later means
    // something.
    ASSERT_TRUE(WorkingRecordAssigned(0x1E));
    const std::size_t before = ReportsReceived();

    prompt_.answer = false;
    // Sent without ApplyAndWait: after a No there is no Apply whose end could be waited for.
    window_->OnCommand(ProfileBar::kDefaultButton);
    ASSERT_EQ(prompt_.questions.size(), 1u);
    EXPECT_EQ(prompt_.questions[0], std::make_pair(std::string("MAIN_PROMPT_DEFAULT"), false));
    EXPECT_TRUE(WorkingRecordAssigned(0x1E));
    EXPECT_EQ(ReportsReceived(), before);

    prompt_.answer = true;
    // With Yes the reset keys are sent at once, so the test waits for that Apply and never presses
    // the Apply button.
    ApplyAndWait(ProfileBar::kDefaultButton);
    EXPECT_FALSE(WorkingRecordAssigned(0x1E));
    EXPECT_FALSE(window_->Keys().IsMarked(kKeyAControl));
    // The whole block is compared with the keyboard's own default matrix, not just key A's entry.
    EXPECT_EQ(KeyBlockOnTheKeyboard(0), DefaultMatrixOfTheKeyboard());
    EXPECT_FALSE(window_->ChangesPending());
}

TEST_F(KeyboardWindowTest, AReportRateButtonWritesItsRateIntoTheShownProfileAndIsTheOnlyOneMarked) {
    Deliver(PrivateMessage::Prof, kTagProf);
    window_->OnProfileButton(1);  // shows profile index 1 without switching the keyboard's active profile
    window_->OnCommand(1169);
    Settle();
    // Held for the reads below, after settling has let the write arrive.
    std::lock_guard lock(sim_.keyboard.Lock());
    // Profile index 1's record begins one record size in, and the rate is its byte 15. The
    // neighbouring check expects the same number, 2, from the marked button.
    EXPECT_EQ(sim_.keyboard.Memory().lighting[1 * kLightingRecordSize + 15], 2);
    EXPECT_EQ(window_->Profiles().MarkedReportRate(), 2);
}

TEST_F(KeyboardWindowTest, TheActiveProfilesButtonShowsItsLightingAndSwitchesNothing) {
    KeyboardWithKeyARemapped(1);
    Deliver(PrivateMessage::Prof, kTagProf);
    const std::size_t before = ReportsReceived();
    window_->OnCommand(ProfileBar::kProfileButtons[1]);
    EXPECT_EQ(window_->Sync().UiProfile(), 1);
    Settle();
    std::lock_guard lock(sim_.keyboard.Lock());
    const auto& received = sim_.keyboard.Received();
    // Reports before this index belong to the arrival. Requiring new ones also keeps the loop
    // below from passing because it had nothing to look at.
    ASSERT_GT(received.size(), before) << "the lighting is read";
    for (std::size_t i = before; i < received.size(); ++i)
        EXPECT_NE(received[i][kReportCommandOffset], static_cast<uint8_t>(CommandCode::WriteSettings));
}

TEST_F(KeyboardWindowTest, AnotherProfilesButtonSwitchesTheKeyboardAndShowsThatProfilesKeys) {
    KeyboardWithKeyARemapped(1);
    {
        std::lock_guard lock(sim_.keyboard.Lock());
        // The helper above made profile 1 active as well as remapping it. Setting it back to 0
        // leaves the remapped key in a profile that is not shown yet.
        sim_.keyboard.Memory().settings[kSettingsActiveProfile] = 0;
    }
    Deliver(PrivateMessage::Prof, kTagProf);
    EXPECT_FALSE(window_->Keys().IsMarked(kKeyAControl));
    window_->OnCommand(ProfileBar::kProfileButtons[1]);
    // Checked without settling: the switch made by the button must be complete when OnCommand
    // returns.
    EXPECT_EQ(app_.activeProfile.load(), 1);
    EXPECT_EQ(window_->Profiles().MarkedProfile(), 1);
    EXPECT_TRUE(window_->Keys().IsMarked(kKeyAControl));
    std::lock_guard lock(sim_.keyboard.Lock());
    EXPECT_EQ(sim_.keyboard.Memory().settings[kSettingsActiveProfile], 1);
}

TEST_F(KeyboardWindowTest, ASwitchIsRefusedWhileTheKeyEditorIsOpen) {
    Deliver(PrivateMessage::Prof, kTagProf);
    // Gives the key a readable text, so the check at the end shows that the message went through
    // the text table.
    texts_.Set("PROFILE_SEELCT_PROMPT2", "Close the key editor first.");
    editorOpen_ = true;
    window_->OnCommand(ProfileBar::kProfileButtons[2]);
    EXPECT_EQ(app_.activeProfile.load(), 0);
    EXPECT_EQ(window_->Profiles().MarkedProfile(), 0);
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"Close the key editor first."});
}

TEST_F(KeyboardWindowTest, ASwitchWithEditsPendingAsksAndYesAppliesThemFirst) {
    Deliver(PrivateMessage::Prof, kTagProf);
    AssignInActiveProfile(0x1E);
    window_->SetChangesPending(true);
    const std::vector<uint8_t> before = KeyBlockOnTheKeyboard(0);
    texts_.Set("PROFILE_SELECT_PROMPT", "Apply the changes first?");
    prompt_.answer = true;
    // SelectProfile asks, applies and switches before it returns, with 1 as its result here. The
    // block is compared for profile 0, where the edit was made, although profile 2 is active
    // afterwards.
    EXPECT_EQ(window_->SelectProfile(2), 1);
    ASSERT_EQ(prompt_.questions.size(), 1u);
    EXPECT_EQ(prompt_.questions[0], std::make_pair(std::string("Apply the changes first?"), false));
    EXPECT_NE(KeyBlockOnTheKeyboard(0), before) << "the edits reached profile 0 before the switch";
    EXPECT_FALSE(window_->ChangesPending());
    EXPECT_EQ(app_.activeProfile.load(), 2);
}

// The keyboard does not give its configuration on arrival: the window says so, and nothing the user does sends
// the fallback in its place (its empty key block and macro area would wipe the keyboard). Apply and OK read the
// keyboard again instead; a key click or Default does too before anything is edited. Once the keyboard answers,
// Apply reads it and the next edit goes out with the rest of the keyboard's configuration kept.
TEST_F(KeyboardWindowTest, AConfigurationThatCouldNotBeReadIsNeverSent) {
    texts_.Set("MAIN_CONFIG_NOT_READ_PROMPT", "MAIN_CONFIG_NOT_READ_PROMPT");  // as the window's own texts give it
    KeyboardWithKeyARemapped(0);
    // Set before the arrival, so the window has no configuration from the keyboard and works on a
    // fallback.
    FailKeyBlockReads(true);
    Deliver(PrivateMessage::Prof, kTagProf);
    EXPECT_TRUE(window_->Notice().IsShown());
    EXPECT_FALSE(window_->Keys().IsMarked(kKeyAControl));
    // A picture of the whole memory. Comparing with it later catches writes of other kinds that
    // the count of key and macro writes leaves out.
    const sim::SimMemory before = KeyboardMemory();
    const std::size_t writesBefore = ConfigurationWritesReceived();

    // Puts the fallback into the state that would do the most harm: edited and marked as pending,
    // so an Apply has a reason to send it.
    AssignInActiveProfile(0x30);  // an edit that reached the fallback
    window_->SetChangesPending(true);
    ApplyAndWait(1006);
    ApplyAndWait(command_id::kOk);
    window_->OnKeyButton(kKeyAControl);
    // Answered Yes in advance, so that a question about Default could not be what stops it.
    prompt_.answer = true;
    window_->OnCommand(ProfileBar::kDefaultButton);
    // One message for each of the four attempts: Apply, OK, the key click and Default.
    EXPECT_EQ(prompt_.messages, std::vector<std::string>(4, "MAIN_CONFIG_NOT_READ_PROMPT"));
    EXPECT_TRUE(editorOpenedFor_.empty()) << "no key is edited in a fallback";
    EXPECT_EQ(ConfigurationWritesReceived(), writesBefore);
    EXPECT_TRUE(KeyboardMemory() == before);
    EXPECT_TRUE(window_->Notice().IsShown());
    // The failed attempts leave the pending mark in place, which keeps Apply available for the
    // next try.
    EXPECT_TRUE(window_->ChangesPending());

    FailKeyBlockReads(false);
    // With the fault gone, this first Apply reads the keyboard and sends nothing. Loading replaces
    // the fallback, and the edit made in it goes too.
    ApplyAndWait(1006);
    EXPECT_FALSE(window_->Notice().IsShown());
    EXPECT_TRUE(window_->Keys().IsMarked(kKeyAControl)) << "the keyboard's own configuration is shown";
    EXPECT_EQ(ConfigurationWritesReceived(), writesBefore) << "reading it again sends nothing";
    // The edit is made again, this time in the configuration read from the keyboard, and so the
    // next Apply may send it.
    AssignInActiveProfile(0x30);
    window_->SetChangesPending(true);
    ApplyAndWait(1006);
    EXPECT_FALSE(window_->ChangesPending());
    const std::vector<uint8_t> block = KeyBlockOnTheKeyboard(0);
    // The block has to differ from the earlier one because of the edit at 0x30, while key A's
    // three bytes must be the ones the keyboard held at the start.
    EXPECT_NE(block, std::vector<uint8_t>(before.keyBlocks.begin(), before.keyBlocks.begin() + kKeyBlockSize));
    EXPECT_TRUE(std::equal(block.begin() + kKeyAPosition * 3, block.begin() + kKeyAPosition * 3 + 3,
                           before.keyBlocks.begin() + kKeyAPosition * 3))
        << "key A keeps what the keyboard gave it";
}

TEST_F(KeyboardWindowTest, TheNoticesReadAgainButtonReadsTheKeyboardAndSaysWhenItStillCannot) {
    KeyboardWithKeyARemapped(0);
    FailKeyBlockReads(true);
    Deliver(PrivateMessage::Prof, kTagProf);
    ASSERT_TRUE(window_->Notice().IsShown());

    // The button tries the same read again. While the keyboard still fails it, the user gets a
    // message and the notice stays.
    window_->Notice().ReadAgainButton().click();
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"MAIN_CONFIG_NOT_READ_PROMPT"});
    EXPECT_TRUE(window_->Notice().IsShown());

    FailKeyBlockReads(false);
    window_->Notice().ReadAgainButton().click();
    // Still the one message from the failed try; a read that works says nothing.
    EXPECT_EQ(prompt_.messages.size(), 1u);
    EXPECT_FALSE(window_->Notice().IsShown());
    EXPECT_TRUE(window_->Keys().IsMarked(kKeyAControl));
    EXPECT_EQ(sets_.WorkingSource.load(), ConfigurationSource::Keyboard);
    // The editor opens again now that the source is the keyboard. In a fallback the same click
    // opens nothing.
    window_->OnKeyButton(kKeyAControl);
    EXPECT_EQ(editorOpenedFor_, std::vector<int>{kKeyAControl});
}

// The profile manager's Apply reloads the configuration from the keyboard: edits waiting for Apply are not
// thrown away without the question a profile switch asks. Yes sends them first; No lets the reload drop them.
TEST_F(KeyboardWindowTest, TheProfileManagersApplyAsksAboutPendingEditsFirst) {
    dir_.Write("Skins/Profile.ini",
               "[SCREEN]\nMain=profile_back.jpg\nMask=profile_mask.bmp\n[BUTTONINFO]\nPROGRAM_LIST=16,58,468,196\n");
    // The dialog's skin needs its pictures to be there; their size is that of the dialog, and
    // their content plays no part in the checks.
    test::SaveImage(dir_, "Skins/profile_back.jpg", test::Solid(500, 318, Qt::darkGray));
    test::SaveImage(dir_, "Skins/profile_mask.bmp", test::Solid(500, 318, Qt::black));
    // No comes first on purpose. After a Yes the keyboard holds the edit, so a No round following
    // it would find the record assigned although nothing was sent in that round.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        Deliver(PrivateMessage::Prof, kTagProf);
        const std::vector<uint8_t> before = KeyBlockOnTheKeyboard(0);
        AssignInActiveProfile(0x1E);
        window_->SetChangesPending(true);
        prompt_.answer = yes;
        prompt_.questions.clear();
        // Queued before the call below, which holds the test until the dialog closes. The timer
        // then runs inside the dialog: Apply brings up the question, and Cancel closes the dialog
        // so that the test can go on.
        QTimer::singleShot(0, window_.get(), [this] {
            window_->ProfileManager()->OnCommand(CTessel_DlgProfile::kIdApply);
            window_->ProfileManager()->OnCommand(CTessel_DlgProfile::kIdCancel);
        });
        window_->ShowProfileManager();
        ASSERT_EQ(prompt_.questions.size(), 1u);
        EXPECT_EQ(prompt_.questions[0], std::make_pair(std::string("PROFILE_SELECT_PROMPT"), false));
        // The same comparison serves both rounds: the block has changed after Yes and is unchanged
        // after No.
        EXPECT_EQ(KeyBlockOnTheKeyboard(0) != before, yes) << "Yes sends the edits before the reload";
        // Reads the configuration after the reload. The record is assigned if the edit had been
        // sent before and gone if it was dropped.
        EXPECT_EQ(WorkingRecordAssigned(0x1E), yes) << "what the reload found on the keyboard";
        EXPECT_FALSE(window_->ChangesPending());
    }
}

TEST_F(KeyboardWindowTest, TheProfileMenuListsTheManagersStoredProfilesAndItsItemsDoWhatTheySay) {
    // A stored profile file: the keyboard's configuration with key A of profile 1 remapped, backed up.
    KeyboardWithKeyARemapped(1);
    Deliver(PrivateMessage::Prof, kTagProf);
    // Kept to compare with after the file has been loaded back.
    const std::vector<uint8_t> remapped = KeyBlockOnTheKeyboard(1);
    chosenFile_ = (dir_.Path() / "Added.fwc").string();
    window_->OnCommand(command_id::kBackup);
    {
        std::lock_guard lock(sim_.keyboard.Lock());
        auto& memory = sim_.keyboard.Memory();
        // Puts profile 1 back to the defaults on the keyboard alone. The stored file now differs
        // from the keyboard, so loading it has a visible effect.
        std::copy(memory.defaultMatrix.begin(), memory.defaultMatrix.end(), memory.keyBlocks.begin() + kKeyBlockStride);
    }
    // What the profile manager's Apply left in the settings before the program was restarted.
    ASSERT_TRUE(WriteProfileList(settings_, {"/u/Work.fwc", "/u/Games.fwc", "/u/Films.fwc", chosenFile_}));
    // A new arrival makes the window take up the defaults just written; it would otherwise still
    // show the remapped key.
    Deliver(PrivateMessage::Prof, kTagProf);
    window_->RebuildProfileMenu();

    // Row by row, the text and whether it is checked, so one comparison covers both order and
    // mark.
    auto menuState = [this] {
        std::vector<std::pair<std::string, bool>> items;
        for (QAction* action : window_->Profiles().ProfileMenu().actions())
            items.emplace_back(action->text().toStdString(), action->isChecked());
        return items;
    };
    // Row 0 is the default entry and row 1 has no text. The on-board profiles follow, so profile p
    // is in row 2 + p: active profile 1 is row 3, Games. The fourth listed file comes after them.
    const std::vector<std::pair<std::string, bool>> gamesChecked = {{"DEFAULT_PROFILE_NAME", false},
                                                                    {"", false},
                                                                    {"Work", false},
                                                                    {"Games", true},
                                                                    {"Films", false},
                                                                    {"Added", false}};
    EXPECT_EQ(menuState(), gamesChecked);
    EXPECT_EQ(window_->Profiles().Button(ProfileBar::kProfileNameButton)->text().toStdString(), "Games");

    // The stored file's row loads that file after the user's Yes; No changes nothing. The active profile stays.
    auto chooseAdded = [this] {
        QSignalSpy finished(&window_->Apply(), &ApplyController::Finished);
        window_->Profiles().ProfileMenu().actions().back()->trigger();
        // An Apply follows a Yes and nothing else, so its end is waited for in that case alone.
        // Waiting after a No would use up the ten seconds and fail.
        if (prompt_.answer) {
            ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
        }
    };
    const std::size_t before = ReportsReceived();
    prompt_.answer = false;
    chooseAdded();
    ASSERT_EQ(prompt_.questions.size(), 1u);
    EXPECT_EQ(prompt_.questions[0], std::make_pair(std::string("PROFILE_LOAD_FILE_PROMPT"), false));
    EXPECT_EQ(ReportsReceived(), before);
    prompt_.answer = true;
    chooseAdded();
    // Profile 1's block is again what it was when the backup was made.
    EXPECT_EQ(KeyBlockOnTheKeyboard(1), remapped);
    EXPECT_TRUE(window_->Keys().IsMarked(kKeyAControl));
    EXPECT_EQ(app_.activeProfile.load(), 1);
    EXPECT_EQ(window_->Profiles().MarkedProfile(), 1);
    // Loading the stored file does not move the check mark: it shows the active on-board profile,
    // still Games.
    EXPECT_EQ(menuState(), gamesChecked);
    EXPECT_TRUE(prompt_.messages.empty()) << prompt_.messages.front();

    // An on-board profile's row switches to that profile as its button does.
    window_->Profiles().ProfileMenu().actions()[2]->trigger();
    EXPECT_EQ(app_.activeProfile.load(), 0);
    EXPECT_EQ(window_->Profiles().MarkedProfile(), 0);
    EXPECT_EQ(window_->Sync().UiProfile(), 0);
    EXPECT_TRUE(window_->Profiles().ProfileMenu().actions()[2]->isChecked());
}

// The keyboard answers the settings read short: nothing is written back, the switch is reported as failed and
// the window goes on showing the profile the keyboard holds.
TEST_F(KeyboardWindowTest, ASwitchTheKeyboardDoesNotTakeLeavesTheShownProfileAndSaysSo) {
    texts_.Set("PROFILE_SWITCH_FAILED", "PROFILE_SWITCH_FAILED");
    KeyboardWithKeyARemapped(1);
    Deliver(PrivateMessage::Prof, kTagProf);
    window_->RebuildProfileMenu();
    const std::size_t settingsShort = 20;
    // The replies are cut after the arrival, which needs a whole settings reply to learn the
    // active profile.
    sim_.CutRepliesTo(static_cast<uint8_t>(CommandCode::ReadSettings), settingsShort);
    // Copied before the click, to show that a short reply is not completed from somewhere and
    // written back.
    const std::array<uint8_t, kSettingsSize> settings = KeyboardMemory().settings;

    window_->OnCommand(ProfileBar::kProfileButtons[2]);
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"PROFILE_SWITCH_FAILED"});
    EXPECT_EQ(window_->Profiles().MarkedProfile(), 1);
    EXPECT_TRUE(window_->Keys().IsMarked(kKeyAControl)) << "profile 1's keys";
    // Row 3 is 2 + 1, the row of profile 1, so the menu agrees with the marked button.
    EXPECT_TRUE(window_->Profiles().ProfileMenu().actions()[3]->isChecked());
    EXPECT_EQ(KeyboardMemory().settings, settings);
}

TEST_F(KeyboardWindowTest, FlipStoresTheInvertedValueAndSwapsF1ToF4ForD1ToD6) {
    // At the start the F keys are the ones in use, which gives the two toggles below a known state
    // to leave and come back to.
    EXPECT_TRUE(window_->Keys().Button(1010)->isEnabled());
    window_->ToggleFlipView();  // Flip1
    EXPECT_EQ(GetProfileString(settings_, names::kFlipValue), "1");
    // Controls 1010 to 1013 are F1 to F4, and 1016 to 1021 are D1 to D6. The two groups are
    // enabled in turn, and the second toggle must bring back the first state.
    for (int id = 1010; id <= 1013; ++id) EXPECT_FALSE(window_->Keys().Button(id)->isEnabled()) << id;
    for (int id = 1016; id <= 1021; ++id) EXPECT_TRUE(window_->Keys().Button(id)->isEnabled()) << id;
    window_->ToggleFlipView();  // Flip2
    EXPECT_EQ(GetProfileString(settings_, names::kFlipValue), "0");
    EXPECT_TRUE(window_->Keys().Button(1013)->isEnabled());
    EXPECT_FALSE(window_->Keys().Button(1016)->isEnabled());
}

TEST_F(KeyboardWindowTest, FlipButtonsDrawnInTheirOrdinaryFaceTurnTheirArrowsWithTheView) {
    dir_.Write("Skins/Main.ini",
               "[BUTTONINFO]\nFLIP_1=10,10,20,20\nFLIP_2=40,10,20,20\nLEFT_ARROW=10,40,8,8\nRIGHT_ARROW=40,40,8,8\n"
               "[BUTTONINFO2]\nUP_ARROW_LEFT1=0,0,8,8\nDOWN_ARROW_LEFT1=8,0,8,8\n"
               "UP_ARROW_RIGHT1=16,0,8,8\nDOWN_ARROW_RIGHT1=24,0,8,8\n");
    // Each cut-out of the arrow picture has its own colour, so the arrow shows which one was drawn.
    QImage arrows(32, 8, QImage::Format_RGB32);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i)
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) arrows.setPixelColor(i * 8 + x, y, colours[i]);
    test::SaveImage(dir_, "Skins/Arrow.jpg", arrows);
    // The window was opened in SetUp with a skin that had none of this, so pictures and places are
    // loaded again now that the files exist.
    window_->LoadStateImages();
    window_->EnsureStateImages();
    window_->PlaceShellControls();
    // grab makes a button paint itself without being on screen. The arrow beside it is chosen as
    // part of that painting, so reading it before this would give the earlier state.
    auto drawFlipButtons = [&] {
        for (int id : {KeyboardMap::kFlip1, KeyboardMap::kFlip2}) window_->Keys().Button(id)->grab();
    };
    // Pixel (4, 4) is well inside the 8 by 8 cut-out, away from the edges where JPEG mixes
    // neighbouring colours.
    auto arrowColour = [&](int arrow) { return window_->Repaints().Arrow(arrow).pixmap().toImage().pixelColor(4, 4); };
    auto near = [](QColor a, QColor b) {  // the picture went through JPEG
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
               std::abs(a.blue() - b.blue()) < 40;
    };

    drawFlipButtons();
    EXPECT_EQ(window_->Repaints().LeftArrowShown(), "DOWN_ARROW_LEFT1");
    EXPECT_EQ(window_->Repaints().RightArrowShown(), "DOWN_ARROW_RIGHT1");
    // The down arrows are the second and fourth cut-outs, hence green and yellow. After the toggle
    // the up arrows are drawn, the first and third, hence red and blue.
    EXPECT_TRUE(near(arrowColour(RepaintChains::kLeftArrow), Qt::green));
    EXPECT_TRUE(near(arrowColour(RepaintChains::kRightArrow), Qt::yellow));

    window_->ToggleFlipView();
    drawFlipButtons();
    EXPECT_EQ(window_->Repaints().LeftArrowShown(), "UP_ARROW_LEFT1");
    EXPECT_TRUE(near(arrowColour(RepaintChains::kLeftArrow), Qt::red));
    EXPECT_TRUE(near(arrowColour(RepaintChains::kRightArrow), Qt::blue));
}

TEST_F(KeyboardWindowTest, SwitchModeTogglesTheWordOfTheKeysButtonPositionAndShowsIt) {
    Deliver(PrivateMessage::Prof, kTagProf);
    // The word belongs to the button's position, which is a different number from the key's
    // record; the check further down relies on the two being different.
    const std::size_t position = static_cast<std::size_t>(*KeyButtonPositionOf(kKeyAControl));
    CPngButton& keyA = *window_->Keys().Button(kKeyAControl);
    keyA.setEnabled(true);  // the empty test skin leaves every key unplaced and disabled
    // The face is settled when the button paints, so it is painted first and asked afterwards.
    auto faceOfKeyA = [&] {
        keyA.grab();
        return keyA.CurrentFaceKind();
    };
    auto wordOfKeyA = [&] { return SwitchFlagOf(sets_, app_.activeProfile.load(), position); };

    window_->OnCommand(command_id::kSwitch);
    ASSERT_TRUE(window_->Switch().IsOn());
    EXPECT_EQ(faceOfKeyA(), FaceKind::Alternate1) << "every key shows its word";
    // With the mode on, a click changes the word instead of opening the editor: 0 becomes 1 and
    // the face goes from Alternate1 to Alternate2.
    window_->OnKeyButton(kKeyAControl);
    EXPECT_EQ(wordOfKeyA(), 1u);
    EXPECT_EQ(faceOfKeyA(), FaceKind::Alternate2);
    EXPECT_TRUE(window_->ChangesPending());
    {
        // The word is the one at the button's position, not at the key's own record.
        std::lock_guard lock(sets_.WorkingConfigLock);
        EXPECT_EQ(sets_.WorkingConfig.image->Block(app_.activeProfile.load())[0x1E].switchFlag, 0u);
    }
    // A second click takes the word from 1 back to 0.
    window_->OnKeyButton(kKeyAControl);
    EXPECT_EQ(wordOfKeyA(), 0u);
    window_->OnKeyButton(kG1);  // no word: nothing happens, and no editor opens while the mode is on
    EXPECT_TRUE(editorOpenedFor_.empty());

    window_->OnCommand(command_id::kSwitch);
    EXPECT_FALSE(window_->Switch().IsOn());
    EXPECT_EQ(faceOfKeyA(), FaceKind::Normal);
    window_->OnKeyButton(kKeyAControl);
    // The list holds just this one entry, so it also shows that the clicks made while the mode was
    // on opened no editor.
    EXPECT_EQ(editorOpenedFor_, std::vector<int>{kKeyAControl});
}

TEST_F(KeyboardWindowTest, BackupThenRestoreRoundTripsTheKeyboardsConfiguration) {
    KeyboardWithKeyARemapped(0);
    Deliver(PrivateMessage::Prof, kTagProf);
    const std::vector<uint8_t> remapped = KeyBlockOnTheKeyboard(0);
    chosenFile_ = (dir_.Path() / "backup.fwc").string();
    window_->OnCommand(command_id::kBackup);
    ASSERT_TRUE(std::filesystem::exists(chosenFile_));

    {
        std::lock_guard lock(sim_.keyboard.Lock());
        auto& memory = sim_.keyboard.Memory();
        // Overwrites profile 0, whose block is at the start, with the defaults. The keyboard no
        // longer matches the backup, so an empty restore could not pass.
        std::copy(memory.defaultMatrix.begin(), memory.defaultMatrix.end(), memory.keyBlocks.begin());
    }
    // A restore also sends the configuration and ends in Finished, so the Apply helper can wait
    // for it.
    ApplyAndWait(command_id::kRestore);
    EXPECT_EQ(KeyBlockOnTheKeyboard(0), remapped);
    EXPECT_TRUE(window_->Keys().IsMarked(kKeyAControl));
    EXPECT_FALSE(window_->ChangesPending());
}

TEST_F(KeyboardWindowTest, ARefusedRestoreFileChangesNeitherTheWindowNorTheKeyboard) {
    KeyboardWithKeyARemapped(0);
    Deliver(PrivateMessage::Prof, kTagProf);
    chosenFile_ = dir_.Write("broken.fwc", "not a configuration");
    const std::size_t before = ReportsReceived();
    // A refused file still ends in Finished, though nothing is sent.
    ApplyAndWait(command_id::kRestore);
    EXPECT_EQ(ReportsReceived(), before);
    EXPECT_TRUE(window_->Keys().IsMarked(kKeyAControl));
    // The file must be checked before it replaces the working configuration; otherwise the record
    // loaded from the keyboard would be lost even with nothing sent.
    EXPECT_TRUE(WorkingRecordAssigned(0x1E));
    EXPECT_FALSE(prompt_.messages.empty()) << "the user is told the file was refused";
}

TEST_F(KeyboardWindowTest, AFailedBackupIsReported) {
    Deliver(PrivateMessage::Prof, kTagProf);
    // The folder in the middle is not created, so the file cannot be opened for writing.
    chosenFile_ = (dir_.Path() / "no-such-folder" / "backup.fwc").string();
    window_->OnCommand(command_id::kBackup);
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"MAIN_BACKUP_FAILED"});
}

TEST_F(KeyboardWindowTest, AKeyClickOpensTheEditorForItsRecordAndBankAndFnDoesNothing) {
    std::vector<std::tuple<int, uint16_t, bool>> opened;
    // The window takes its services at construction: build one with an editor that records.
    MainWindowServices services;
    services.context = &app_;
    services.paths = BuildFixedPaths(dir_.Path(), "tessel");
    services.prompt = &prompt_;
    services.openKeyEditor = [&](int id, uint16_t record, bool macroOnly) {
        opened.emplace_back(id, record, macroOnly);
    };
    // A second window beside the fixture's own. It has neither an arrival nor a model, since the
    // record and bank are worked out from the key and the bank alone.
    CTesselDlg window(std::move(services));
    KeyboardConnection connection;
    connection.gKeyBankIsB = [this] { return bankB_; };
    window.ConnectKeyboard(std::move(connection));

    window.OnKeyButton(1118);  // Num Enter
    // Changed between clicks, so the window has to ask for the bank at each one. In bank B the
    // records begin at 265: G6 gives 265 + 5 = 270 and G9 gives 265 + 8 = 273.
    bankB_ = true;
    window.OnKeyButton(1140);  // G6, bank B
    window.OnKeyButton(1143);  // G9: macros only
    window.OnKeyButton(kFnControlId);
    window.OnKeyButton(1016);  // D1
    // Five clicks and three entries: Fn and D1 must add nothing.
    const std::vector<std::tuple<int, uint16_t, bool>> expected = {
        {1118, 0x9C, false}, {1140, 270, false}, {1143, 273, true}};
    EXPECT_EQ(opened, expected);
}

TEST_F(KeyboardWindowTest, ARemappedKeyShowsWhatItDoesOnTheKeyAndInItsTooltipUntilItIsReset) {
    KeyboardWithKeyARemapped(0);
    Deliver(PrivateMessage::Prof, kTagProf);
    const CPngButton& a = *window_->Keys().Button(kKeyAControl);
    // The key's corner shows the short name of what it sends, while the tooltip names the key and
    // its assignment.
    EXPECT_EQ(a.SubCaption().toStdString(), "B");
    EXPECT_TRUE(window_->Keys().IsMarked(kKeyAControl)) << "the outline stays beside the caption";
    EXPECT_EQ(a.TooltipText().toStdString(), "A - assigned (key: B)") << "the tooltip says it in full";
    EXPECT_TRUE(window_->Keys().Button(1075)->SubCaption().isEmpty()) << "key B does what it says";

    prompt_.answer = true;
    ApplyAndWait(ProfileBar::kDefaultButton);
    // The same button object is looked at again, so the caption has to be taken away from it when
    // the key is reset.
    EXPECT_TRUE(a.SubCaption().isEmpty());
}

TEST_F(KeyboardWindowInLanguagesTest, NoFileTokenIsShownInAnyLanguage) {
    KeyboardWithKeyARemapped(1);
    Deliver(PrivateMessage::Prof, kTagProf);
    for (int language = 0; language < 4; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        // Set together with the call below, because the window can also ask for the language
        // through its services, and the two answers must agree.
        language_ = language;
        window_->ChangeLanguage(language);
        QCoreApplication::processEvents();
        for (const QString& text : ShownTexts())
            EXPECT_FALSE(text.contains(QStringLiteral("$Profile"))) << text.toStdString();
        // The name button names the active profile as its own button does.
        EXPECT_EQ(window_->Profiles().Button(ProfileBar::kProfileNameButton)->text().toStdString(),
                  LoadLangText(TESSEL_OUTPUT_DIR, "PROFILE_2", language));
    }
}

TEST_F(KeyboardWindowInLanguagesTest, FlipButtonsAndTheirArrowsSayWhichRowAClickShows) {
    window_->ChangeLanguage(0);
    QCoreApplication::processEvents();
    // Collects the tips of both buttons and both arrows, so one comparison shows that the four
    // agree.
    auto tips = [this] {
        return std::vector<std::string>{window_->Keys().Button(KeyboardMap::kFlip1)->TooltipText().toStdString(),
                                        window_->Keys().Button(KeyboardMap::kFlip2)->TooltipText().toStdString(),
                                        window_->Repaints().Arrow(RepaintChains::kLeftArrow).toolTip().toStdString(),
                                        window_->Repaints().Arrow(RepaintChains::kRightArrow).toolTip().toStdString()};
    };
    const std::string showD = LoadLangText(TESSEL_OUTPUT_DIR, "FLIP_TO_D_TIP", 0);
    const std::string showF = LoadLangText(TESSEL_OUTPUT_DIR, "FLIP_TO_F_TIP", 0);
    // If the two texts were the same, the checks below would pass without the tips ever changing.
    ASSERT_NE(showD, showF);
    // At first the F row is shown, so a click offers the D row. After the toggle it is the other
    // way round.
    EXPECT_EQ(tips(), std::vector<std::string>(4, showD));
    window_->ToggleFlipView();
    EXPECT_EQ(tips(), std::vector<std::string>(4, showF));
}

}  // namespace
}  // namespace tessel
