// The main window as a view of the keyboard model: a change made through the session-bus interface shows in the
// window at once, and the window's next Apply keeps it. The bus is private to the test program.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QSignalSpy>
#include <QThread>
#include <chrono>

#include "base/memory_settings_store.h"
#include "config/image_file.h"
#include "device/command_report.h"
#include "device/command_set.h"
#include "device/device_constants.h"
#include "device/lighting_record.h"
#include "lighting/keyboard_status.h"
#include "service/keyboard_bus.h"
#include "tests/support/fakes.h"
#include "tests/support/model_requests.h"
#include "tests/support/private_bus.h"
#include "tests/support/sim_link.h"
#include "tests/support/qt_helpers.h"
#include "tests/support/temp_folder.h"
#include "ui/framework/private_messages.h"
#include "ui/framework/png_button.h"
#include "ui/main/keyboard_model_view.h"
#include "ui/main/lighting_controls.h"
#include "ui/main/profile_following.h"
#include "ui/main/rules_dlg.h"
#include "rules/rules_store.h"
#include <QAction>
#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include <QMenu>
#include "ui/main/tessel_dlg.h"

namespace tessel {
namespace {

using namespace std::chrono_literals;

// Runs a main window and a keyboard model joined by a view, over a simulated keyboard, and talks
// to the model as a separate program would on a private session bus. A request goes from the
// client's connection to the offered model and on to the simulated keyboard, and the view carries
// the news to the window. Checks therefore look at three places: the widgets, the model's state
// and the keyboard's memory. Window and model share one set of configurations, guarded by its own
// lock, while the keyboard's memory has another. Much of the work ends later, so the tests wait
// for it.
constexpr int kBreathing = 10;
// An index into the records that image->Block(profile) gives, not a byte offset into the block the
// keyboard holds.
constexpr uint16_t kKeyARecord = 0x1E;  // key A's record in a key block

using test::WaitFor;

// Owns the stores, the simulated keyboard and the three objects under test. SetUp builds them from
// the stores upwards, and TearDown takes them apart in the opposite direction.
class KeyboardModelViewTest : public testing::Test {
protected:
    void SetUp() override {
        QString why;
        // Without a bus address the test is skipped with the reason. GoogleTest still runs
        // TearDown then, so TearDown has to cope with pointers that were not filled yet.
        if (test::PrivateBusAddress(&why).isEmpty()) GTEST_SKIP() << why.toStdString();
        // The skin file exists but places no key, which is why the key colour test gives its
        // button a size before taking a picture of it.
        dir_.Write("Skins/Main.ini", "");
        MainWindowServices services;
        services.context = &app_;
        services.paths = BuildFixedPaths(dir_.Path(), "tessel");
        // Texts come back as their own keys, so a test names what it expects by key, as with
        // MENU_PAUSE_SWITCHING.
        services.lookup = [](TextSection, std::string_view key, int) { return std::string(key); };
        services.prompt = &prompt_;
        services.settings = &settings_;
        // Reads the flag when asked, not when set up. The view below gets a function on the same
        // flag, so one assignment in a test changes the answer for both.
        services.keyEditorOpen = [this] { return editorOpen_; };
        window_ = std::make_unique<CTesselDlg>(std::move(services));
        window_->PlaceShellControls();
        CreateDefaultImage(sets_);
        // The default matrix is read over the link before the model is built on it; a keyboard
        // that does not answer ends the setup here.
        ASSERT_TRUE(RefreshDefaultMatrix(*sim_.link, matrix_));
        // The simulator's constant counts units, while this field takes the product with
        // kMacroCapacityUnit.
        app_.macroCapacity = sim::kDefaultMacroCapacityUnits * kMacroCapacityUnit;
        app_.lastDeviceCount = 1;

        // The model works on the fixture's own stores through pointers, so they must outlive it.
        // The last function names a single effect: 10 becomes "Breathing" and other numbers give
        // an empty string, which is why the tests choose Breathing by name and the per-key effect
        // by number.
        model_ = std::make_unique<KeyboardModel>(KeyboardModelServices{
            sim_.link.get(), &app_, &sets_, &matrix_, &texts_, files_, dir_.Path() / "state", [] { return false; },
            [](int effect) { return effect == kBreathing ? std::string("Breathing") : std::string(); }});
        KeyboardConnection connection;
        // The connection points at the same sets and app context as the model. An edit made
        // through sets_ is thus what the window applies and what the model restores over.
        connection.model = model_.get();
        connection.sets = &sets_;
        connection.app = &app_;
        connection.texts = &texts_;
        connection.prompt = &prompt_;
        connection.userFiles = files_;
        connection.gKeyBankIsB = [] { return false; };
        window_->ConnectKeyboard(std::move(connection));
        // Built on both the window and the model, so it comes after them here and goes before them
        // in TearDown.
        view_ = std::make_unique<KeyboardModelView>(*window_, *model_, [this] { return editorOpen_; });
        window_->OnPrivateMessage(static_cast<uint32_t>(PrivateMessage::Prof), kTagProf, 0);  // arrival
        // The arrival is read in the background. Waiting for both the active profile and the
        // lighting keeps a test from starting with a window that is half filled.
        ASSERT_TRUE(WaitFor([this] { return model_->State().activeProfile == 0 && window_->Lighting().State(); }))
            << "the model has read the keyboard";
        std::string error;
        // Offered after the first read has ended, so a client's first call meets a model that
        // already knows the keyboard.
        ASSERT_TRUE(KeyboardBus::Offer(*model_, test::ConnectPrivateBus(QStringLiteral("view-service")), &error))
            << error;
        // A second connection with its own name. Qt hands back the existing connection when a name
        // is used again, so sharing the name would make service and client one peer.
        client_ = std::make_unique<QDBusConnection>(test::ConnectPrivateBus(QStringLiteral("view-client")));
    }
    // The client's object goes first, because Qt keeps a connection open while an object still
    // refers to it. With the bus closed no new request can come in, and then the view, the window
    // and the model go in that order, the model last because the other two were given pointers or
    // references to it.
    void TearDown() override {
        client_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("view-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("view-service"));
        view_.reset();
        window_.reset();
        model_.reset();
    }

    // Calls a method of the offered model and returns its reply, error replies included. The call
    // is asynchronous because the service answers from this same process; blocking here would keep
    // it from answering. The bus gives up after 30 seconds and the wait after 40, so a call
    // without an answer ends as an error reply that the test can show.
    QDBusMessage Method(const QString& method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kBusPath),
                                                           QString::fromLatin1(kBusInterface), method);
        call.setArguments(arguments);
        QDBusPendingCall pending = client_->asyncCall(call, 30000);
        EXPECT_TRUE(WaitFor([&] { return pending.isFinished(); }, 40s));
        return pending.reply();
    }
    // Gives -1 for an effect the list does not hold. A combo box with nothing chosen also reports
    // -1, so a test checks that the line is at least 0 before comparing the two.
    int LineOf(int effect) { return LineOfEffect(window_->Lighting().Model().Lines(), effect).value_or(-1); }
    // Reads the simulated memory itself, not the model's or the window's idea of it, so it tells
    // what reached the keyboard.
    int KeyboardProfile() {
        std::lock_guard lock(sim_.keyboard.Lock());
        return sim_.keyboard.Memory().settings[kSettingsActiveProfile];
    }
    // Copies one profile's block out under the lock, so that the result can be compared later.
    // Profile 1, for instance, begins kKeyBlockStride bytes in, and kKeyBlockSize bytes are taken
    // from there.
    std::vector<uint8_t> KeyBlockOnTheKeyboard(int profile) {
        std::lock_guard lock(sim_.keyboard.Lock());
        const auto* block = sim_.keyboard.Memory().keyBlocks.data() + profile * kKeyBlockStride;
        return {block, block + kKeyBlockSize};
    }

    test::TempFolder dir_;
    test::SimLink sim_ = test::MakeSimLink();
    AppContext app_;
    ConfigSets sets_;
    DefaultMatrixStore matrix_;
    test::TableTexts texts_ = test::ConfigTexts();
    test::RecordingPrompt prompt_;
    MemorySettingsStore settings_;
    // Built from dir_ in its initialiser. Members are initialised in the order they are declared,
    // so dir_ has to stay above this one.
    UserColourFiles files_{dir_.Path() / "Morvane", dir_.Path() / "Morvane" / "wskb.ini",
                           dir_.Path() / "Morvane" / "UserDengColor_", dir_.Path() / "none"};
    bool editorOpen_ = false;
    // Declared below the stores they point at, so that they would also be destroyed first without
    // TearDown's help.
    std::unique_ptr<CTesselDlg> window_;
    std::unique_ptr<KeyboardModel> model_;
    std::unique_ptr<KeyboardModelView> view_;
    std::unique_ptr<QDBusConnection> client_;
};

TEST_F(KeyboardModelViewTest, AProfileAndEffectChosenOverTheBusShowInTheWindowAndTheNextApplyKeepsThem) {
    ASSERT_EQ(window_->Profiles().MarkedProfile(), 0);
    // As tesselctl profile 1, then tesselctl light --effect Breathing, would through the program.
    ASSERT_EQ(Method(QStringLiteral("SelectProfile"), {1}).type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(Method(QStringLiteral("SetLighting"), {QVariantMap{{QStringLiteral("effect"), QStringLiteral("Breathing")}}})
                  .type(),
              QDBusMessage::ReplyMessage);

    // Checked without waiting: the window must have followed by the time the reply is back. The
    // effect below is waited for, since the window reads the lighting again first.
    EXPECT_EQ(window_->Profiles().MarkedProfile(), 1);
    EXPECT_EQ(window_->Sync().UiProfile(), 1);
    ASSERT_GE(LineOf(kBreathing), 0);
    EXPECT_TRUE(WaitFor([this] {
        return window_->Lighting().Controls().effectList->currentIndex() == LineOf(kBreathing);
    })) << "the window reads the profile's lighting again when the model tells of the change";

    // An edit of key A in the window, then Apply: it goes to profile 1, which stays active and breathing.
    {
        // The lock ends with this scope, before ApplyChanges starts working on the same
        // configuration.
        std::lock_guard lock(sets_.WorkingConfigLock);
        sets_.WorkingConfig.image->Block(1)[kKeyARecord].kind = 1;
    }
    // The edit went straight into the image, past the window, so the window has to be told. An
    // Apply with nothing pending sends nothing.
    window_->SetChangesPending(true);
    const std::vector<uint8_t> blockBefore = KeyBlockOnTheKeyboard(1);
    // Profile 0's block is kept as well, to show that the edit went to the profile chosen over the
    // bus and to no other place compared here.
    const std::vector<uint8_t> otherBlock = KeyBlockOnTheKeyboard(0);
    // The spy is set before the Apply starts, because Finished may come before ApplyChanges
    // returns. QSignalSpy::wait sees just new signals, so the count is looked at first.
    QSignalSpy finished(&window_->Apply(), &ApplyController::Finished);
    window_->ApplyChanges();
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    ASSERT_TRUE(finished[0][0].toBool());
    EXPECT_NE(KeyBlockOnTheKeyboard(1), blockBefore) << "Apply wrote the profile the bus selected";
    EXPECT_EQ(KeyBlockOnTheKeyboard(0), otherBlock);
    EXPECT_EQ(KeyboardProfile(), 1);
    // Asks the keyboard over the link instead of the window, so it shows that the Apply left the
    // profile's stored effect alone.
    EXPECT_EQ(ReadLightingStatus(*sim_.link, 1, files_)->effect, kBreathing);
    EXPECT_EQ(window_->Profiles().MarkedProfile(), 1);
    EXPECT_TRUE(WaitFor([this] { return model_->State().effect == "Breathing" && !model_->State().busy; }));
}

TEST_F(KeyboardModelViewTest, TheWindowRefusesAProfileSwitchWhileTheKeyEditorIsOpenOrEditsWait) {
    editorOpen_ = true;
    QDBusMessage reply = Method(QStringLiteral("SelectProfile"), {2});
    // The refusal reaches the client as a D-Bus error: the name gives the kind, and the message is
    // the text the window's side gave as its reason.
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.tessel.Tessel1.Error.Refused"));
    EXPECT_EQ(reply.errorMessage(), QStringLiteral("PROFILE_SEELCT_PROMPT2"));
    // Cleared before edits are marked as pending, so that the second refusal can have one cause
    // alone.
    editorOpen_ = false;
    window_->SetChangesPending(true);
    reply = Method(QStringLiteral("SelectProfile"), {2});
    EXPECT_EQ(reply.errorMessage(), QStringLiteral("SERVICE_EDITS_PENDING"));
    EXPECT_EQ(KeyboardProfile(), 0);
    EXPECT_EQ(window_->Profiles().MarkedProfile(), 0);
}

TEST_F(KeyboardModelViewTest, TheWindowsOwnProfileButtonIsAnnounced) {
    // Emitting the signal runs the same path as a click without needing a placed button. The
    // keyboard is checked at once, while the model's state is waited for.
    emit window_->Profiles().Command(ProfileBar::kProfileButtons[2]);  // what a click on the button reports
    ASSERT_EQ(KeyboardProfile(), 2);
    EXPECT_TRUE(WaitFor([this] { return model_->State().activeProfile == 2; }));
}

TEST_F(KeyboardModelViewTest, ARestoreOverTheBusShowsTheRestoredKeysInTheWindow) {
    const std::string file = (dir_.Path() / "keys.fwc").string();
    // Saved before the edit below, so the file holds key A without it.
    ASSERT_EQ(Method(QStringLiteral("Backup"), {QString::fromStdString(file)}).type(), QDBusMessage::ReplyMessage);
    // The window shows an edit that is then applied elsewhere: the restore brings back the file's keys.
    {
        std::lock_guard lock(sets_.WorkingConfigLock);
        sets_.WorkingConfig.image->Block(0)[kKeyARecord].kind = 1;
    }
    const QDBusMessage reply = Method(QStringLiteral("Restore"), {QString::fromStdString(file)});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // Source and busy flag are read without waiting, which requires the model to send its reply
    // after the restore has ended.
    EXPECT_EQ(model_->State().configurationSource, "file");
    EXPECT_FALSE(model_->State().busy);
    // Held to the end of the test, so nothing that works on the configuration may be called below
    // it.
    std::lock_guard lock(sets_.WorkingConfigLock);
    EXPECT_NE(sets_.WorkingConfig.image->Block(0)[kKeyARecord].kind, 1) << "the working configuration is the file's";
}

// Per-key colours another program puts in through the model (the OpenRGB server does) show on the window's keys
// while its lighting panel shows the per-key effect, as the window's own painting does; that painting is told
// to the model.
TEST_F(KeyboardModelViewTest, KeyColoursSetThroughTheModelShowOnTheWindowsKeys) {
    constexpr int kKeyA = 1058;  // key A's button, LED 61
    constexpr int kLedOfA = 61;
    constexpr int kPerKey = 5;
    LightingOptions perKey;
    perKey.request.effect = kPerKey;
    // AwaitRequest hands in the callback and waits for it, which turns the model's asynchronous
    // request into a step with a result.
    ASSERT_TRUE(test::AwaitRequest([&](auto done) { model_->SetLighting(perKey, done); }).Ok());
    LightingControls& controls = window_->Lighting().Controls();
    // The panel's picture is clicked when the panel is still closed; the next line requires it to
    // be open whichever way it started.
    if (!window_->Lighting().IsOpen()) controls.panelPicture->Clicked(lighting_id::kPanelPicture);
    ASSERT_TRUE(window_->Lighting().IsOpen());
    ASSERT_EQ(controls.effectList->currentIndex(), LineOf(kPerKey));
    CPngButton* key = window_->Keys().Button(kKeyA);
    ASSERT_NE(key, nullptr);
    key->resize(20, 20);  // the fixture's skin places every key at 1 x 1
    // Two colours in turn show that the frame follows a change. The low byte is red: 0x0000FF is
    // expected as (255, 0, 0) and 0x00FF00 as (0, 255, 0).
    for (const Colour colour : {Colour{0x0000FF}, Colour{0x00FF00}}) {
        ASSERT_TRUE(test::AwaitRequest([&](auto done) { model_->SetKeyColours({{kLedOfA, colour, 0}}, done); }).Ok());
        QCoreApplication::processEvents();
        EXPECT_EQ(key->grab().toImage().pixelColor(1, 1),
                  QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                         static_cast<int>(colour >> 16)))
            << "the key's frame shows the colour set";
    }
    // Three bytes a key in the order red, green, blue, so LED 61 has its green at 61 * 3 + 1 =
    // 184. The loop's last colour was green, hence 0xFF.
    EXPECT_EQ(window_->Lighting().Model().KeyColours(0)[kLedOfA * 3 + 1], 0xFF);

    // The window's own painting is told to the model (the OpenRGB server pushes it to its clients).
    QSignalSpy painted(model_.get(), &KeyboardModel::KeyColoursPainted);
    window_->OnKeyButton(kKeyA);
    ASSERT_TRUE(WaitFor([&] { return painted.count() == 1; }));
    EXPECT_EQ(painted[0][0].toInt(), 0);
}

// A restore asked over the bus while the window's Apply sends the same configuration is refused with Busy, and
// the window's Apply waits for a restore that runs: one piece of work on the configuration at a time.
TEST_F(KeyboardModelViewTest, ABusRestoreDuringTheWindowsApplyIsRefusedAndTheOtherWayRound) {
    const std::string file = (dir_.Path() / "keys.fwc").string();
    // Done before the latency is set below, so the backup itself is not slowed down.
    ASSERT_EQ(Method(QStringLiteral("Backup"), {QString::fromStdString(file)}).type(), QDBusMessage::ReplyMessage);
    {
        std::lock_guard lock(sim_.keyboard.Lock());
        sim_.keyboard.Faults().latency = std::chrono::milliseconds(3);  // the Apply takes a while
    }
    {
        std::lock_guard lock(sets_.WorkingConfigLock);
        sets_.WorkingConfig.image->Block(0)[kKeyARecord].kind = 1;
    }
    window_->SetChangesPending(true);
    QSignalSpy finished(&window_->Apply(), &ApplyController::Finished);
    window_->ApplyChanges();
    // Sent while the slowed Apply is still under way. Method lets events run while it waits, so
    // the Apply may go on in the meantime and even finish, which is why the count is checked
    // before waiting.
    const QDBusMessage refused = Method(QStringLiteral("Restore"), {QString::fromStdString(file)});
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.tessel.Tessel1.Error.Busy"));
    ASSERT_TRUE(finished.count() > 0 || finished.wait(20000));
    EXPECT_TRUE(finished[0][0].toBool()) << "the Apply went on undisturbed";

    // Sent by hand because Method would return after the restore had ended, and the Apply below
    // has to be tried while it is running.
    QDBusPendingCall restore = client_->asyncCall(
        QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kBusPath),
                                       QString::fromLatin1(kBusInterface), QStringLiteral("Restore"))
        << QString::fromStdString(file));
    ASSERT_TRUE(WaitFor([this] { return model_->State().busy; }));
    // Messages from earlier steps are dropped, so that the comparison below sees what this Apply
    // said and nothing else.
    prompt_.messages.clear();
    window_->SetChangesPending(true);
    window_->ApplyChanges();
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"SERVICE_BUSY"});
    // An Apply turned away must not leave its controller busy, or later ones would be held up.
    EXPECT_FALSE(window_->Apply().Busy());
    ASSERT_TRUE(WaitFor([&] { return restore.isFinished(); }, 30s));
    EXPECT_EQ(restore.reply().type(), QDBusMessage::ReplyMessage) << restore.reply().errorMessage().toStdString();
}

// The keyboard tells that its lighting changed: the model reads it once, and the window's panel and the bus
// property both show what it read.
TEST_F(KeyboardModelViewTest, AKeyboardSideLightingChangeIsReadOnceForEveryView) {
    {
        std::lock_guard lock(sim_.keyboard.Lock());
        // Changed in the memory directly, with no report sent, as a change made at the keyboard
        // would be. Clearing the received list makes the count below start here.
        sim_.keyboard.Memory().lighting[kLightBrightness] = 2;
        sim_.keyboard.Received().clear();
    }
    model_->OnLightingChangedOnKeyboard();
    ASSERT_TRUE(WaitFor([this] {
        return model_->State().brightness == 2 && window_->Lighting().State() &&
               window_->Lighting().State()->brightness == 2;
    }));
    // Waits for reads still to come, so that a needless second round would be counted too.
    model_->WaitUntilIdle();
    std::vector<Report> recordReads;
    {
        // A report equal to the one before it is taken as a repeat of the same read. Reads P, P, Q
        // count as two, but P, Q, P count as three, so reading the records over again would show.
        std::lock_guard lock(sim_.keyboard.Lock());
        for (const Report& r : sim_.keyboard.Received())
            if (r[kReportCommandOffset] == static_cast<uint8_t>(CommandCode::ReadLighting) &&
                (recordReads.empty() || recordReads.back() != r))
                recordReads.push_back(r);
    }
    EXPECT_EQ(recordReads.size(), static_cast<std::size_t>(kProfileCount)) << "each profile's record read once";
}

TEST_F(KeyboardModelViewTest, TheWindowsApplyIsAnnouncedAsBusy) {
    {
        std::lock_guard lock(sets_.WorkingConfigLock);
        sets_.WorkingConfig.image->Block(0)[kKeyARecord].kind = 1;
    }
    window_->SetChangesPending(true);
    QSignalSpy changed(model_.get(), &KeyboardModel::PropertiesChanged);
    QSignalSpy finished(&window_->Apply(), &ApplyController::Finished);
    window_->ApplyChanges();
    // Busy must be set before ApplyChanges returns. It goes on and off again, which accounts for
    // at least two change signals.
    EXPECT_TRUE(model_->State().busy);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    EXPECT_FALSE(model_->State().busy);
    EXPECT_GE(changed.count(), 2);
}

// The focused window's rule switches through the model, so the window marks the profile as its own buttons' do;
// the tray menu's check item pauses that and resumes it.
TEST_F(KeyboardModelViewTest, TheFocusedWindowsRuleSwitchesAsTheButtonsDoAndTheTrayMenuPausesIt) {
    ProfileRules rules;
    // The empty fields do not keep the rule from matching: the focus below has a title and a
    // program and still leads to profile 2.
    rules.rules = {{"Game", "", "", 2}};
    rules.fallback = 0;
    ASSERT_TRUE(SaveRules(settings_, rules));
    // Switching is held back for the same reasons that refuse a bus client, since it asks the view
    // for its refusal.
    ProfileFollowing following(*model_, settings_, [this] { return !view_->Refusal().empty(); });
    window_->SetProfileFollowing(&following);
    following.OnFocus({"Game", "game", "Level 1", "game.bin", false});
    ASSERT_TRUE(WaitFor([this] { return KeyboardProfile() == 2; }));
    EXPECT_TRUE(WaitFor([this] { return window_->Profiles().MarkedProfile() == 2; }));
    EXPECT_TRUE(WaitFor([this] { return model_->State().activeProfile == 2; }));

    window_->OnCommand(command_id::kTrayPauseSwitching);
    ASSERT_TRUE(following.Paused());
    // The menu is brought up to date before it is read. The item is found by its command number,
    // so its text can be checked separately.
    window_->TrayIcon().PrepareMenu();
    QAction* pause = nullptr;
    for (QAction* action : window_->TrayIcon().Menu()->actions())
        if (action->data().toInt() == command_id::kTrayPauseSwitching) pause = action;
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->text(), QStringLiteral("MENU_PAUSE_SWITCHING"));
    EXPECT_TRUE(pause->isCheckable() && pause->isChecked());
    following.OnFocus({"Editor", "editor", "notes", "editor", false});
    // There is no signal for something that does not happen, so the test sleeps past the settling
    // time and then lets due timers run.
    QThread::msleep(600);  // twice the settling time: a switch would have happened by now
    QCoreApplication::processEvents();
    EXPECT_EQ(KeyboardProfile(), 2) << "paused";

    window_->OnCommand(command_id::kTrayPauseSwitching);
    EXPECT_FALSE(following.Paused());
    following.OnFocus({"Editor", "editor", "notes", "editor", false});
    EXPECT_TRUE(WaitFor([this] { return KeyboardProfile() == 0; })) << "the fallback once resumed";
    // The window outlives this local object, so its pointer is taken back before the object goes.
    window_->SetProfileFollowing(nullptr);
}

TEST_F(KeyboardModelViewTest, TheButtonMenuOpensTheRulesDialogWhoseChangesTheSwitcherFollowsAtOnce) {
    ProfileRules rules;
    rules.rules = {{"Game", "", "", 2}};
    ASSERT_TRUE(SaveRules(settings_, rules));
    ProfileFollowing following(*model_, settings_, [this] { return !view_->Refusal().empty(); });
    window_->SetProfileFollowing(&following);
    RulesDialogServices services;
    services.store = &settings_;
    services.texts = &texts_;
    // The dialog writes to the settings, and this call makes the switcher read them again; without
    // it the switcher would go on with the rules it has.
    services.rulesChanged = [&following] { following.ReloadRules(); };
    window_->SetRulesDialog(std::move(services));
    // The dialog's skin, beside the window's.
    dir_.Write("Skins/Rules.ini", "[SCREEN]\nMain=rules_back.bmp\n");
    test::SaveImage(dir_, "Skins/rules_back.bmp", test::Solid(660, 420, Qt::darkGray));

    // The button menu's item opens the dialog.
    bool itemFound = false;
    // Set up before the command because the menu holds OnCommand until it closes. The timer fires
    // while the menu is up, triggers the item and closes the menu so that the test goes on.
    // Without a popup, itemFound stays false and the assertion fails.
    QTimer::singleShot(0, [&itemFound] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("RULES_DLG_MENU")) {
                itemFound = true;
                action->trigger();
            }
        }
        menu->close();
    });
    window_->OnCommand(command_id::kMenuButton);
    ASSERT_TRUE(itemFound);
    CRulesDlg* dialog = window_->RulesDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(dialog->Table().rowCount(), 1);

    // The fallback chosen in the dialog applies to the next window without a rule.
    dialog->FallbackBox().setCurrentIndex(2);  // profile 2
    // Box entry 2 is the profile the user calls 2, which the keyboard holds as index 1.
    following.OnFocus({"Editor", "editor", "notes", "editor", false});
    EXPECT_TRUE(WaitFor([this] { return KeyboardProfile() == 1; }));
    // A rule removed there no longer switches.
    dialog->Table().selectRow(0);
    dialog->RemoveSelected();
    // With its rule still in force this window would switch to 2. Without it the fallback applies,
    // which is the profile already active, so the keyboard stays at 1.
    following.OnFocus({"Game", "game", "Level 1", "game.bin", false});
    QThread::msleep(600);  // twice the settling time: a switch would have happened by now
    QCoreApplication::processEvents();
    EXPECT_EQ(KeyboardProfile(), 1);
    dialog->close();
    window_->SetProfileFollowing(nullptr);
}

}  // namespace
}  // namespace tessel
