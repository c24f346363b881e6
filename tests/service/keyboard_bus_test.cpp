// The keyboard model on a private session bus, with the simulated keyboard behind it: each method changes the
// keyboard's memory, the keyboard's own events arrive as PropertiesChanged, and every refusal has its name.
#include "service/keyboard_bus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "config/image_file.h"
#include "device/device_constants.h"
#include "device/input_dispatcher.h"
#include "device/keyboard_lock.h"
#include "device/link_turn.h"
#include "lighting/keyboard_status.h"
#include "lighting/lighting_request.h"
#include "profiles/config_json.h"
#include "profiles/profile_cache.h"
#include "service/model_device_events.h"
#include "tests/device/recording_events.h"
#include "tests/support/documented_members.h"
#include "tests/support/private_bus.h"
#include "tests/support/qt_helpers.h"
#include "tests/support/fakes.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"
#include "tests/support/bus_replies.h"

namespace tessel {

// Keeps every PropertiesChanged of the keyboard's interface.
class PropertiesRecorder : public QObject {
    Q_OBJECT
public:
    // Oldest first and not cleared between steps, so a value announced early in a test is still
    // here later on.
    QList<QVariantMap> changes;

    // The last announced value of property, or an invalid variant when it was never announced.
    QVariant Last(const QString& property) const {
        // A signal carries just the properties that changed, so the newest one may lack this
        // property and the search goes back to the latest that has it.
        for (auto it = changes.rbegin(); it != changes.rend(); ++it)
            if (it->contains(property)) return it->value(property);
        return {};
    }

public slots:
    void Changed(const QString& interface, const QVariantMap& changed, const QStringList&) {
        // The signal names the interface it speaks for, and others are dropped. The third
        // argument, the names announced without a value, is ignored, so such a property would not
        // show up in Last.
        if (interface == QLatin1String(kBusInterface)) changes.append(changed);
    }
};

namespace {

using namespace std::chrono_literals;

// The tests send this effect both by number and by name; EnglishEffect has to give the same number
// the name "Breathing".
constexpr int kBreathing = 10;

using test::WaitFor;

// Every text made in the loop names its own key, so an error message shows which text the model
// chose: a busy keyboard answers "text of SERVICE_BUSY". The two texts with %s are set apart
// because a value is put into them.
test::TableTexts ServiceTexts() {
    test::TableTexts texts = test::ConfigTexts();
    for (const char* key : {"MAIN_NO_DEVICE_PROMPT", "SERVICE_BUSY", "SERVICE_PATH_NOT_ABSOLUTE", "SERVICE_BAD_VALUE",
                            "SERVICE_LIGHTING_FAILED", "PROFILE_SWITCH_FAILED", "MAIN_BACKUP_FAILED",
                            "MAIN_PROMPT_INPORT", "SERVICE_SAFETY_COPY_FAILED", "MAIN_DEFAULT_MATRIX_NEEDED"})
        texts.Set(key, std::string("text of ") + key);
    texts.Set("SERVICE_RESTORE_NOT_SENT", "not all sent; before: %s");
    texts.Set("MAIN_KEYBOARD_IN_USE", "in use by %s");
    return texts;
}

std::string EnglishEffect(int effect) {
    switch (effect) {
        case 1: return "Spectrum cycle";
        case 2: return "Wave";
        case kBreathing: return "Breathing";
        // An empty name stands for an effect this table does not know.
        default: return {};
    }
}

// The program's side: the simulated keyboard, its events through the model's decorator, and the model served
// on a connection of its own.
struct Program {
    // Members are built in the order they are declared, and later ones hold references or pointers
    // to earlier ones: files needs folder, presence needs the link, events and texts, and model
    // needs nearly all of them. Keep a member below whatever it uses; destruction then runs the
    // other way round, with model first.
    test::TempFolder folder;
    test::SimLink sim = test::MakeSimLink();
    test::RecordingEvents window;
    ModelDeviceEvents events{window};
    AppContext app;
    ConfigSets sets;
    DefaultMatrixStore matrix;
    test::TableTexts texts = ServiceTexts();
    test::RecordingPrompt prompt;
    UserColourFiles files{folder.Path() / "Morvane", folder.Path() / "Morvane" / "wskb.ini",
                          folder.Path() / "Morvane" / "UserDengColor_", folder.Path() / "UserDengColor_3.userd"};
    PresenceContext presence{*sim.link, app, events, prompt, texts, matrix};
    // A change in the number of devices seen by the dispatcher takes the same way as the arrival
    // made in the constructor.
    InputDispatcher dispatcher{*sim.link, events, [this](int count) { OnDeviceCountChanged(presence, count); }};
    // The lock other programs honour, as the program takes it (a short wait keeps the tests short).
    std::filesystem::path lockFile = folder.Path() / "keyboard.lock";
    KeyboardLock lock{lockFile, "tessel", 1s};
    // The bank is asked for through a function, so the model gets the dispatcher's value at the
    // time of the question and not a copy from the start.
    KeyboardModel model{KeyboardModelServices{&*sim.link, &app, &sets, &matrix, &texts, files,
                                              folder.Path() / "state",
                                              [this] { return dispatcher.GKeyBankIsB(); }, EnglishEffect, &lock}};

    Program() {
        sim.link->Turn().SetKeyboardLock(&lock);
        EnsureUserDataFolder(files);
        CreateDefaultImage(sets);
        // The model has to be observing before the arrival below, or it would miss it and SetUp
        // would wait in vain for a present keyboard.
        events.Observe(&model);
        dispatcher.RegisterReads();
        OnDeviceCountChanged(presence, 1);  // the keyboard arrives
    }
    // Members go in reverse order, so model and lock are destroyed while events and the link still
    // exist. Both pointers are taken back first, so that neither is left pointing at a destroyed
    // object.
    ~Program() {
        events.Observe(nullptr);
        sim.link->Turn().SetKeyboardLock(nullptr);
    }

    // Copies one profile's record out of the simulated keyboard's memory, past the model, so a
    // test sees what was really written. Records lie one after another: profile 2 starts at 2 *
    // kLightingRecordSize. The copy is made under the keyboard's lock and stays valid after it is
    // released.
    std::array<uint8_t, kLightingRecordSize> LightingRecord(int profile) {
        std::lock_guard lock(sim.keyboard.Lock());
        std::array<uint8_t, kLightingRecordSize> record{};
        std::copy_n(sim.keyboard.Memory().lighting.begin() + profile * kLightingRecordSize, kLightingRecordSize,
                    record.begin());
        return record;
    }
    // Reads the active profile from the keyboard's own settings, so it can disagree with the
    // model's ActiveProfile if a switch was announced but not written.
    int KeyboardProfile() {
        std::lock_guard lock(sim.keyboard.Lock());
        return sim.keyboard.Memory().settings[kSettingsActiveProfile];
    }
};

// Gives each test its own Program and two bus connections, one that serves the model and one that
// calls it. Both ends live in this process, but calls and signals still travel over the private
// bus, so answers arrive only while the event loop runs, as it does inside WaitFor.
class KeyboardBusTest : public testing::Test {
protected:
    void SetUp() override {
        QString why;
        // Without a private bus the tests are skipped, not failed. TearDown still runs after a
        // skip, so it has to cope with null pointers and empty connection names.
        if (test::PrivateBusAddress(&why).isEmpty()) GTEST_SKIP() << why.toStdString();
        // Qt keeps connections by name for the whole process, so a reused name would hand a test
        // the previous test's connection.
        serviceName_ = test::FreshConnectionName(QStringLiteral("service"));
        clientName_ = test::FreshConnectionName(QStringLiteral("client"));
        program_ = std::make_unique<Program>();
        // The arrival is handled with a delay; offering the model before it is present would let
        // the first property reads race with it.
        ASSERT_TRUE(WaitFor([this] { return program_->model.State().present; })) << "the arrival reaches the model";
        std::string error;
        ASSERT_TRUE(KeyboardBus::Offer(program_->model, test::ConnectPrivateBus(serviceName_), &error)) << error;
        client_ = std::make_unique<QDBusConnection>(test::ConnectPrivateBus(clientName_));
        // The recorder hears only what is announced from here on. Starting values have to be read
        // with Property.
        ASSERT_TRUE(test::ConnectPropertiesChanged(*client_, QString::fromLatin1(kBusName),
                                                   QString::fromLatin1(kBusPath), &recorder_));
    }
    void TearDown() override {
        // Qt closes a named connection once no QDBusConnection object refers to it, so the
        // client's object goes before the disconnect. The service's connection is dropped before
        // the model it serves is destroyed.
        client_.reset();
        QDBusConnection::disconnectFromBus(clientName_);
        QDBusConnection::disconnectFromBus(serviceName_);
        program_.reset();
    }

    QDBusMessage Call(const QString& interface, const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kBusPath), interface, method);
        call.setArguments(arguments);
        // The call must not block: the served object answers from this thread's event loop, which
        // WaitFor keeps running. The bus call gives up after 30 s, before the 40 s wait does, so
        // even a lost answer ends as an error reply that the test can show.
        QDBusPendingCall pending = client_->asyncCall(call, 30000);
        EXPECT_TRUE(WaitFor([&] { return pending.isFinished(); }, 40s)) << method.toStdString();
        return pending.reply();
    }
    // Returns error replies as they are; the caller decides with ExpectDone or ExpectError which
    // outcome it wants.
    QDBusMessage Method(const QString& method, const QVariantList& arguments = {}) {
        return Call(QString::fromLatin1(kBusInterface), method, arguments);
    }
    // Reads over the bus and not from the model. Get wraps the value in a D-Bus variant, which is
    // taken off here; a reply without arguments becomes an invalid QVariant.
    QVariant Property(const QString& name) {
        const QDBusMessage reply = Call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {QString::fromLatin1(kBusInterface), name});
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments()[0].value<QDBusVariant>().variant();
    }
    // Compares with the latest announced value and passes at once if that already fits, so a value
    // that was also announced earlier proves nothing new unless another one came in between.
    bool Announced(const QString& property, const QVariant& value) {
        return WaitFor([&] { return recorder_.Last(property) == value; }, 5s);
    }

    std::unique_ptr<Program> program_;
    std::unique_ptr<QDBusConnection> client_;
    PropertiesRecorder recorder_;
    QString serviceName_, clientName_;
};

using test::ExpectDone;
using test::ExpectError;

TEST_F(KeyboardBusTest, PropertiesShowTheKeyboardAndTheBusDescribesEveryDocumentedMember) {
    EXPECT_EQ(Property(QStringLiteral("Present")), QVariant(true));
    EXPECT_EQ(Property(QStringLiteral("ActiveProfile")), QVariant(0));
    EXPECT_EQ(Property(QStringLiteral("Busy")), QVariant(false));
    EXPECT_EQ(Property(QStringLiteral("GKeyBank")), QVariant(QStringLiteral("A")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#[0-9A-F]{6}$"))
                    .match(Property(QStringLiteral("Colour")).toString())
                    .hasMatch());
    const uint rate = Property(QStringLiteral("ReportRate")).toUInt();
    // Checked against the four possible rates, as the test does not depend on which one the
    // simulated keyboard starts with.
    EXPECT_TRUE(rate == 125 || rate == 250 || rate == 500 || rate == 1000) << rate;
    EXPECT_FALSE(Property(QStringLiteral("Effect")).toString().isEmpty());

    // Asks the running service to describe itself, so the documented interface is compared with
    // what is really offered on the bus.
    const QString live = Call(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"))
                             .arguments()
                             .value(0)
                             .toString();
    const int members =
        test::ExpectDocumentedMembers(live, std::string(TESSEL_SOURCE_DIR) + "/docs/dbus/org.tessel.Tessel1.Keyboard.xml");
    // A lower bound, so that a document with no members in it cannot pass.
    EXPECT_GE(members, 10);
}

TEST_F(KeyboardBusTest, SelectProfileSwitchesTheKeyboardAndAnnouncesIt) {
    // The spy has to exist before the call, since it records only signals sent after it was made.
    QSignalSpy selected(&program_->model, &KeyboardModel::ProfileSelected);
    ExpectDone(Method(QStringLiteral("SelectProfile"), {1}));
    EXPECT_EQ(program_->KeyboardProfile(), 1);
    EXPECT_TRUE(Announced(QStringLiteral("ActiveProfile"), 1));
    // An assertion, because the next check indexes the first signal and there has to be one.
    ASSERT_EQ(selected.count(), 1) << "the window hears of the switch";
    EXPECT_EQ(selected[0][0].toInt(), 1);
}

TEST_F(KeyboardBusTest, SetLightingSendsTheBytesTesselctlLightSends) {
    // A copy of the whole memory, taken under the keyboard's lock, which is released when the
    // lambda returns.
    const sim::SimMemory before = [&] {
        std::lock_guard lock(program_->sim.keyboard.Lock());
        return program_->sim.keyboard.Memory();
    }();
    QVariantMap options{{QStringLiteral("effect"), QStringLiteral("breathing")},
                        {QStringLiteral("brightness"), 2},
                        {QStringLiteral("colour"), QStringLiteral("123456")}};
    ExpectDone(Method(QStringLiteral("SetLighting"), {options}));
    // Taken now, because the memory is put back below and the bus call's result would be lost with
    // it.
    const auto overBus = program_->LightingRecord(0);
    EXPECT_TRUE(Announced(QStringLiteral("Effect"), QStringLiteral("Breathing")));
    EXPECT_TRUE(Announced(QStringLiteral("Colour"), QStringLiteral("#123456")));

    // The same change made as tesselctl light makes it, on the keyboard as it was.
    {
        std::lock_guard lock(program_->sim.keyboard.Lock());
        // Without this the second change would start from the first one's result, and the records
        // would be equal even if it wrote nothing.
        program_->sim.keyboard.Memory() = before;
    }
    LightingModel direct;
    // The order matters: the profile is chosen first, then its state is read from the keyboard,
    // and the request is applied on top of that state.
    direct.SetUiProfile(0);
    ASSERT_EQ(direct.ReadLightingState(*program_->sim.link, program_->files), 0);
    direct.RefreshSelection();
    LightingRequest request;
    request.effect = kBreathing;
    request.brightness = 2;
    request.colour = ColourOfText("123456");
    ASSERT_TRUE(ApplyLightingRequest(direct, *program_->sim.link, program_->files, request).Ok());
    EXPECT_EQ(overBus, program_->LightingRecord(0));
    // Guards against both ways doing nothing, which would also give equal records. Profile 0
    // starts at offset 0, so the same index fits the single record and the whole lighting memory.
    EXPECT_NE(overBus[kLightBrightness], before.lighting[kLightBrightness]);
}

TEST_F(KeyboardBusTest, InfoAndLightingGiveTheJsonTesselctlPrints) {
    Program& p = *program_;
    const QDBusMessage info = Method(QStringLiteral("Info"));
    ExpectDone(info);
    // The JSON is parsed back and compared as a status, so spacing and field order do not matter.
    const std::optional<KeyboardStatus> status = KeyboardStatusFromJson(info.arguments().value(0).toString().toStdString());
    ASSERT_TRUE(status.has_value());
    KeyboardStatus read;
    ASSERT_EQ(ReadKeyboardStatus(*p.sim.link, p.app, 1, read), StatusRead::Done);
    EXPECT_EQ(*status, read);

    // Here the effect goes by number, and the profile is not the active one, so this also shows
    // that a change reaches a profile that is not in use.
    ExpectDone(Method(QStringLiteral("SetLighting"), {QVariantMap{{QStringLiteral("profile"), 2},
                                                                  {QStringLiteral("effect"), kBreathing}}}));
    const QDBusMessage lighting = Method(QStringLiteral("Lighting"), {2});
    ExpectDone(lighting);
    const std::optional<LightingStatus> shown =
        LightingStatusFromJson(lighting.arguments().value(0).toString().toStdString());
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->profile, 2);
    EXPECT_EQ(shown->effect, kBreathing);
    EXPECT_EQ(shown, ReadLightingStatus(*p.sim.link, 2, p.files));
    // Profiles run from 0 to 2 on the bus, so 3 is the first one out of range.
    ExpectError(Method(QStringLiteral("Lighting"), {3}), "org.freedesktop.DBus.Error.InvalidArgs",
                "text of SERVICE_BAD_VALUE");
}

TEST_F(KeyboardBusTest, BackupSavesTheKeyboardAndRestorePutsItBackAfterASafetyCopy) {
    const std::string backup = program_->folder.File("keys.fwc");
    ExpectDone(Method(QStringLiteral("Backup"), {QString::fromStdString(backup)}));
    ASSERT_TRUE(std::filesystem::exists(backup));
    std::array<uint8_t, sim::kKeyAreaSize> original{};
    {
        std::lock_guard lock(program_->sim.keyboard.Lock());
        original = program_->sim.keyboard.Memory().keyBlocks;
        auto& blocks = program_->sim.keyboard.Memory().keyBlocks;
        // Swaps the first two entries of three bytes each. The assertion after it makes sure that
        // they differed; swapping equal entries would change nothing, and the restore would seem
        // to work without writing.
        std::swap_ranges(blocks.begin(), blocks.begin() + 3, blocks.begin() + 3);
        ASSERT_FALSE(std::equal(blocks.begin(), blocks.begin() + 6, original.begin()));
    }
    ExpectDone(Method(QStringLiteral("Restore"), {QString::fromStdString(backup)}));
    {
        std::lock_guard lock(program_->sim.keyboard.Lock());
        // The two entries changed behind the program's back hold the backup's values again.
        const auto& now = program_->sim.keyboard.Memory().keyBlocks;
        EXPECT_TRUE(std::equal(now.begin(), now.begin() + 6, original.begin()));
    }
    // The copy lies in the state folder that Program gave the model, not beside the restored file.
    EXPECT_TRUE(std::filesystem::exists(program_->folder.Path() / "state" / "before-restore.fwc"));
    bool wasBusy = false;
    // Looks through all recorded changes, because Last would show only the final false. A change
    // without Busy gives an invalid variant, which reads as false.
    for (const QVariantMap& change : recorder_.changes) wasBusy |= change.value(QStringLiteral("Busy")).toBool();
    EXPECT_TRUE(wasBusy) << "Busy is announced while the restore runs";
    EXPECT_TRUE(Announced(QStringLiteral("Busy"), false));
}

// Restore takes a JSON configuration as tesselctl export writes it, as tesselctl restore does: the program then
// holds and sends the image file the JSON describes, after the safety copy; a faulty file is a bad file with the
// import's reason, and nothing is saved or sent.
TEST_F(KeyboardBusTest, RestoreTakesAJsonConfigurationAndRefusesAFaultyOneWithTheImportsReason) {
    Program& p = *program_;
    const std::string json = R"({"schema": "tessel-config", "version": 1,
        "blocks": [{"block": 0, "keys": [{"key": "A", "kind": "key", "sends": "Q"}]}]})";
    const std::string faultyJson = R"({"schema": "tessel-config", "version": 1, "blocks": "none"})";
    std::vector<uint8_t> image, unused;
    std::string error, reason;
    // The expected image and the expected error text both come from the import itself, so the test
    // follows its wording and does not repeat it.
    ASSERT_TRUE(ImportConfiguration(json, image, error)) << error;
    ASSERT_FALSE(ImportConfiguration(faultyJson, unused, reason));
    // The good file's ending is in capitals, and the restore has to take it as JSON all the same.
    const std::string good = p.folder.File("keys.JSON"), faulty = p.folder.File("typo.json");
    const std::string imageFile = p.folder.File("keys.fwc");
    { std::ofstream(good) << json; }
    { std::ofstream(faulty) << faultyJson; }
    // The image goes through a file and the loader before it is compared, so both sides of the
    // comparison have been loaded the same way.
    test::WriteBytes(imageFile, image);
    ConfigurationSet expected;
    ASSERT_TRUE(LoadImageFileApart(imageFile, expected));
    // Reads the key table under the configuration's own lock. While no image is loaded it gives an
    // empty table, so the comparison before the restore works in either case.
    const auto workingKeys = [&p] {
        ConfigLock lock(p.sets.WorkingConfigLock);
        return p.sets.WorkingConfig.image ? p.sets.WorkingConfig.image->keyTable : decltype(ConfigImage::keyTable){};
    };
    // If the program already held these keys, the check after the restore would pass without
    // anything being loaded.
    ASSERT_NE(workingKeys(), expected.image->keyTable);
    // Returns a copy, as a plain lambda's return type drops the reference, so the caller can
    // compare it after the lock is released.
    const auto keyBlocks = [&p] {
        std::lock_guard lock(p.sim.keyboard.Lock());
        return p.sim.keyboard.Memory().keyBlocks;
    };
    const auto original = keyBlocks();

    // The message is the file's path, a colon and the import's reason, so the caller learns which
    // file and which fault.
    ExpectError(Method(QStringLiteral("Restore"), {QString::fromStdString(faulty)}), "org.tessel.Tessel1.Error.BadFile",
                faulty + ": " + reason);
    const std::filesystem::path safetyCopy = p.folder.Path() / "state" / "before-restore.fwc";
    EXPECT_FALSE(std::filesystem::exists(safetyCopy)) << "a faulty file makes no safety copy";
    EXPECT_EQ(keyBlocks(), original);

    ExpectDone(Method(QStringLiteral("Restore"), {QString::fromStdString(good)}));
    EXPECT_EQ(workingKeys(), expected.image->keyTable);
    EXPECT_EQ(p.sets.WorkingSource.load(), ConfigurationSource::File);
    EXPECT_TRUE(std::filesystem::exists(safetyCopy));
}

TEST_F(KeyboardBusTest, EveryRefusalAnswersWithItsNamedErrorAndTheProgramsMessage) {
    Program& p = *program_;
    // A relative path would be looked up in the folder the program runs in, which need not be the
    // caller's, so both file methods refuse it.
    const QString relative = QStringLiteral("keys.fwc");
    const QString garbage = QString::fromStdString(p.folder.File("garbage.fwc"));
    { std::ofstream(garbage.toStdString()) << "not a configuration"; }

    ExpectError(Method(QStringLiteral("Backup"), {relative}), "org.tessel.Tessel1.Error.BadFile",
                "text of SERVICE_PATH_NOT_ABSOLUTE");
    ExpectError(Method(QStringLiteral("Restore"), {relative}), "org.tessel.Tessel1.Error.BadFile",
                "text of SERVICE_PATH_NOT_ABSOLUTE");
    // A backup never overwrites a file that is not a configuration file, nor writes into the kernel's folders.
    const std::string notes = p.folder.File("notes.fwc");
    { std::ofstream(notes) << "export PATH=$HOME/bin\n"; }
    const QDBusMessage overwrite = Method(QStringLiteral("Backup"), {QString::fromStdString(notes)});
    EXPECT_EQ(overwrite.errorName().toStdString(), "org.tessel.Tessel1.Error.BadFile");
    // Only a part is compared, as the message may say more than this. The file's text is then read
    // again to show that the refusal came before the file was opened for writing.
    EXPECT_NE(overwrite.errorMessage().toStdString().find("not a configuration file"), std::string::npos);
    EXPECT_EQ(test::ReadText(notes), "export PATH=$HOME/bin\n");
    // Both paths are absolute, so it is the folder that is refused here and not the form of the
    // path.
    for (const char* system : {"/proc/self/keys.fwc", "/dev/keys.fwc"}) {
        EXPECT_EQ(Method(QStringLiteral("Backup"), {QString::fromLatin1(system)}).errorName().toStdString(),
                  "org.tessel.Tessel1.Error.BadFile")
            << system;
        EXPECT_EQ(Method(QStringLiteral("Restore"), {QString::fromLatin1(system)}).errorName().toStdString(),
                  "org.tessel.Tessel1.Error.BadFile")
            << system;
    }
    const QDBusMessage bad = Method(QStringLiteral("Restore"), {garbage});
    EXPECT_EQ(bad.errorName().toStdString(), "org.tessel.Tessel1.Error.BadFile");
    EXPECT_FALSE(bad.errorMessage().isEmpty());
    ExpectError(Method(QStringLiteral("SelectProfile"), {3}), "org.freedesktop.DBus.Error.InvalidArgs",
                "text of SERVICE_BAD_VALUE");
    // Here the option's name is unknown; in the next call the option is known but its value names
    // no effect. Both count as invalid arguments.
    EXPECT_EQ(Method(QStringLiteral("SetLighting"), {QVariantMap{{QStringLiteral("glow"), 1}}}).errorName().toStdString(),
              "org.freedesktop.DBus.Error.InvalidArgs");
    ExpectError(Method(QStringLiteral("SetLighting"), {QVariantMap{{QStringLiteral("effect"), QStringLiteral("Glow")}}}),
                "org.freedesktop.DBus.Error.InvalidArgs", "text of SERVICE_BAD_VALUE");

    // While this function is set, the text it returns becomes the error message of the refused
    // request.
    p.model.SetRefusal([] { return std::string("Close the key editor first."); });
    ExpectError(Method(QStringLiteral("SelectProfile"), {2}), "org.tessel.Tessel1.Error.Refused",
                "Close the key editor first.");
    // The file is garbage, yet the answer is Refused and not BadFile: the refusal is asked before
    // the file is looked at.
    ExpectError(Method(QStringLiteral("Restore"), {garbage}), "org.tessel.Tessel1.Error.Refused",
                "Close the key editor first.");
    EXPECT_EQ(p.KeyboardProfile(), 0);
    p.model.SetRefusal(nullptr);

    // Stands for work started in the program's window. Busy is announced, and a profile switch is
    // refused at once instead of being queued.
    p.model.SetWindowBusy(true);
    EXPECT_TRUE(Announced(QStringLiteral("Busy"), true));
    ExpectError(Method(QStringLiteral("SelectProfile"), {2}), "org.tessel.Tessel1.Error.Busy", "text of SERVICE_BUSY");
    // Lighting does not replace the configuration: it waits its turn behind the work and is made.
    ExpectDone(Method(QStringLiteral("SetLighting"), {QVariantMap{{QStringLiteral("brightness"), 1}}}));
    p.model.SetWindowBusy(false);

    p.sim.portmux.SetPlugged(false);
    // The unplugging reaches the model through events, so the calls below have to wait until it is
    // known; an earlier call could end in another error.
    ASSERT_TRUE(Announced(QStringLiteral("Present"), false));
    ExpectError(Method(QStringLiteral("SelectProfile"), {1}), "org.tessel.Tessel1.Error.NoKeyboard",
                "text of MAIN_NO_DEVICE_PROMPT");
    ExpectError(Method(QStringLiteral("Backup"), {QString::fromStdString(p.folder.File("b.fwc"))}),
                "org.tessel.Tessel1.Error.NoKeyboard", "text of MAIN_NO_DEVICE_PROMPT");
}

TEST_F(KeyboardBusTest, TheKeyboardsOwnEventsArriveAsPropertiesChanged) {
    Program& p = *program_;
    // The code comes from the keyboard's side and passes through the dispatcher and the events
    // before the model announces the bank; no bus method is involved.
    p.sim.portmux.SendConsumerCode(kCodeGKeyBankSwitch);
    EXPECT_TRUE(Announced(QStringLiteral("GKeyBank"), QStringLiteral("B")));

    const int brightness = Property(QStringLiteral("Brightness")).toInt();
    {
        std::lock_guard lock(p.sim.keyboard.Lock());
        // Picks a value that differs from the current one (1 becomes 4, anything else becomes 1),
        // so that there is a change to announce. Writing to the memory tells the program nothing;
        // the code sent below makes it read the lighting again.
        p.sim.keyboard.Memory().lighting[kLightBrightness] = static_cast<uint8_t>(brightness == 1 ? 4 : 1);
    }
    p.sim.portmux.SendConsumerCode(kCodeLightingChanged);
    EXPECT_TRUE(Announced(QStringLiteral("Brightness"), brightness == 1 ? 4 : 1));

    p.sim.portmux.SetPlugged(false);
    EXPECT_TRUE(Announced(QStringLiteral("Present"), false));
    // -1 stands for no active profile while the keyboard is away; the real one is read again after
    // it returns.
    EXPECT_TRUE(Announced(QStringLiteral("ActiveProfile"), -1));
    p.sim.portmux.SetPlugged(true);
    EXPECT_TRUE(Announced(QStringLiteral("Present"), true));
    EXPECT_TRUE(Announced(QStringLiteral("ActiveProfile"), 0));
}

// Another program keeps the keyboard: a request waits for it on the model's worker while properties are
// answered at once from the model's state; when the wait is over the request fails with Busy, naming the holder.
TEST_F(KeyboardBusTest, PropertiesAnswerAtOnceWhileARequestWaitsForAnotherProgramsLock) {
    Program& p = *program_;
    // A second lock object on the same file plays the other program. It belongs to this process,
    // which is why the message expected below carries the test's own process id.
    KeyboardLock other(p.lockFile, "keymapper", 1s);
    ASSERT_TRUE(other.Acquire());
    // Built by hand because Method waits for the answer, and this call has to stay open while the
    // property is read.
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kBusPath),
                                                       QString::fromLatin1(kBusInterface), QStringLiteral("SelectProfile"));
    call.setArguments({2});
    QDBusPendingCall select = client_->asyncCall(call, 30000);
    // Makes sure that the request has reached the worker; otherwise the property could be read
    // before anything was waiting.
    ASSERT_TRUE(WaitFor([&] { return p.model.RequestsWaiting() > 0; }));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Property(QStringLiteral("ActiveProfile")).toInt(), 0);
    // The lock is waited for up to 1 s, so a read that had to queue behind the request would take
    // far longer than 100 ms. The check after it shows that the request was indeed still open.
    EXPECT_LT(clock.elapsed(), 100) << "a property read does not wait for the keyboard";
    EXPECT_FALSE(select.isFinished());

    ASSERT_TRUE(WaitFor([&] { return select.isFinished(); }, 10s));
    const QDBusMessage refused = select.reply();
    EXPECT_EQ(refused.errorName().toStdString(), "org.tessel.Tessel1.Error.Busy");
    EXPECT_EQ(refused.errorMessage().toStdString(), "in use by keymapper (pid " + std::to_string(getpid()) + ")");
    // A request that ran out of time has written nothing, and the same request succeeds once the
    // lock is free.
    EXPECT_EQ(p.KeyboardProfile(), 0);

    other.Release();
    ExpectDone(Method(QStringLiteral("SelectProfile"), {2}));
    EXPECT_EQ(p.KeyboardProfile(), 2);
}

TEST_F(KeyboardBusTest, TheBusNameIsOfferedByOneProgramOnly) {
    KeyboardModel second{KeyboardModelServices{}};
    std::string error;
    // The bus gives a name to a connection, so a second connection in this process is enough to
    // play another program. SetUp's offer already holds the name, and the failure has to mention
    // it.
    EXPECT_FALSE(KeyboardBus::Offer(second, test::ConnectPrivateBus(serviceName_ + "-second"), &error));
    EXPECT_NE(error.find(kBusName), std::string::npos) << error;
    QDBusConnection::disconnectFromBus(serviceName_ + "-second");
}

}  // namespace
}  // namespace tessel

#include "keyboard_bus_test.moc"
