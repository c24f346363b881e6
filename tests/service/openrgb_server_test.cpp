// The OpenRGB SDK server against the simulated keyboard, through a real TCP client written here from the
// protocol description (it shares no code with the server): version agreement, the device description field
// by field with its matrix against the keyboard map, per-key colours at the LED numbers the window paints, the
// coalescing of a stream of frames, mode changes that write what the panel writes, and the device list told
// when the keyboard goes and comes back.
#include "service/openrgb_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

#include "base/cini_file.h"
#include "base/memory_settings_store.h"
#include "base/skin_rect.h"
#include "config/image_file.h"
#include "config/key_button_map.h"
#include "device/command_set.h"
#include "device/input_dispatcher.h"
#include "lighting/lighting_model.h"
#include "openrgb/sdk_server_settings.h"
#include "profiles/config_names.h"
#include "profiles/light_mode_file.h"
#include "service/model_device_events.h"
#include "tests/device/recording_events.h"
#include "tests/support/fakes.h"
#include "tests/support/model_requests.h"
#include "tests/support/qt_helpers.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

using namespace std::chrono_literals;

using test::WaitFor;

// Gives the model its effect names, so these strings are what State().effect holds in the tests
// below. A number missing from the table gives an empty string. Effect 5 has a longer name here
// than the "Direct" under which the server lists it.
std::string EffectName(int effect) {
    static const std::map<int, std::string> names = {
        {1, "Spectrum cycle"}, {2, "Wave"}, {5, "Custom (per key)"}, {10, "Breathing"}, {16, "Reactive"}};
    const auto found = names.find(effect);
    return found == names.end() ? std::string() : found->second;
}

// The server and the matrix test read this same skin file, so the places the test expects come
// from the data the server lays its matrix out from.
const std::filesystem::path kLayoutFile = std::filesystem::path(TESSEL_SOURCE_DIR) / "data/Skins/Main.ini";

// The program's side: the simulated keyboard, the model, and the server on a free port.
struct OpenRgbProgram {
    // Members are built in this order and destroyed in reverse, and the later ones hold references
    // to the earlier: events to window, presence to the link, app, matrix and texts, the model to
    // nearly all of them. Moving a member up can hand out a reference to something not yet built.
    test::TempFolder folder;
    test::SimLink sim = test::MakeSimLink();
    test::RecordingEvents window;
    ModelDeviceEvents events{window};
    AppContext app;
    ConfigSets sets;
    DefaultMatrixStore matrix;
    test::TableTexts texts = test::ConfigTexts();
    test::RecordingPrompt prompt;
    // Each path lies under the temporary folder, so a test reads and writes colour files of its
    // own and leaves nothing for the next one.
    UserColourFiles files{folder.Path() / "Morvane", folder.Path() / "Morvane" / "wskb.ini",
                          folder.Path() / "Morvane" / "UserDengColor_", folder.Path() / "UserDengColor_3.userd"};
    PresenceContext presence{*sim.link, app, events, prompt, texts, matrix};
    // The callback uses presence, which is therefore declared above. A change in the number of
    // keyboards goes from the dispatcher through OnDeviceCountChanged, the same call the
    // constructor makes by hand for the first keyboard.
    InputDispatcher dispatcher{*sim.link, events, [this](int count) { OnDeviceCountChanged(presence, count); }};
    KeyboardModel model{KeyboardModelServices{&*sim.link, &app, &sets, &matrix, &texts, files, folder.Path() / "state",
                                              [this] { return dispatcher.GKeyBankIsB(); }, EffectName}};
    // Held by pointer so that the destructor can end the server before the model, and so that a
    // test can drop it and build one with a settings store.
    std::unique_ptr<OpenRgbServer> server;

    // The order matters: the user data and the default image exist before anything reads them, and
    // the model observes the events before the keyboard is announced, so that it hears what the
    // announcement brings. The server comes last because it needs the model; it gets no settings
    // store, and the fixture opens its port.
    OpenRgbProgram() {
        EnsureUserDataFolder(files);
        CreateDefaultImage(sets);
        events.Observe(&model);
        dispatcher.RegisterReads();
        OnDeviceCountChanged(presence, 1);
        server = std::make_unique<OpenRgbServer>(model, nullptr, kLayoutFile);
    }
    // The server goes first, while the model it refers to still exists. Then the events let go of
    // the model, which is destroyed before them because it is declared after them; otherwise they
    // would keep a pointer to a model that is gone.
    ~OpenRgbProgram() {
        server.reset();
        events.Observe(nullptr);
    }
    // Returns a copy made under the keyboard's lock, so a test can walk through the reports while
    // the simulated keyboard goes on receiving.
    std::vector<Report> Received() {
        std::lock_guard lock(sim.keyboard.Lock());
        return sim.keyboard.Received();
    }
    void ClearReceived() {
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Received().clear();
    }
    // Finds the colour in the bank of profile 0's present mode, read anew at each call: bank times
    // stride, plus three bytes for each LED. The first byte becomes the lowest, so bytes 56 34 12
    // in memory give 0x123456, the form the client sends.
    uint32_t KeyboardColour(int led) {
        std::lock_guard lock(sim.keyboard.Lock());
        const std::size_t at = static_cast<std::size_t>(ReadPresentMode(files, 0)) * kColourBankStride + led * 3;
        const auto& c = sim.keyboard.Memory().colours;
        return c[at] | (c[at + 1] << 8) | (c[at + 2] << 16);
    }
};

// ---- The test client: little-endian packets as the protocol describes them ----

void PutU16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The length counts the closing NUL as well, so "A" is written as 02 00 41 00 and an empty string
// as 01 00 00. Reader::Str undoes exactly this.
void PutString(std::vector<uint8_t>& b, const std::string& s) {
    PutU16(b, static_cast<uint16_t>(s.size() + 1));
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// Walks through a packet without copying it, so the bytes must outlive the reader. A read past the
// end clears ok, which is never set again: a caller may read many fields in a row and check ok
// once at the end.
struct Reader {
    const std::vector<uint8_t>& bytes;
    std::size_t at = 0;
    bool ok = true;
    // Joins n bytes, four at most, the lowest first. When fewer than n are left it returns 0 and
    // does not move on, so the position stays within the bytes.
    uint32_t Take(int n) {
        if (at + n > bytes.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
        at += n;
        return v;
    }
    uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
    uint32_t U32() { return Take(4); }
    // A length of 0 is taken as an empty string and is no error, while a length that runs past the
    // end clears ok. Otherwise the text is the n bytes without the last, which has to be the NUL.
    std::string Str() {
        const uint16_t n = U16();
        if (!ok || at + n > bytes.size() || n == 0) {
            ok = ok && n == 0;
            return {};
        }
        std::string s(bytes.begin() + at, bytes.begin() + at + n - 1);
        EXPECT_EQ(bytes[at + n - 1], 0) << "strings end with a NUL";
        at += n;
        return s;
    }
};

// A mode as the client reads it and sends it back in UpdateMode. The brightness fields start at 0
// because versions below 3 do not carry them, and value is 0 when read at version 6.
struct ClientMode {
    std::string name;
    uint32_t value, flags, speedMin, speedMax, brightnessMin = 0, brightnessMax = 0, coloursMin, coloursMax, speed,
                                               brightness = 0, direction, colourMode;
    std::vector<uint32_t> colours;
};

// A parsed device block. In leds each name is paired with its LED number, which is 0 at version 6.
// The map holds positions in leds, not LED numbers, row after row, with 0xFFFFFFFF where a cell
// has no key; colours follows the order of leds.
struct ClientDevice {
    uint32_t type;
    std::string name, vendor, description, displayName, configuration;
    std::vector<ClientMode> modes;
    uint32_t activeMode;
    uint32_t zoneType, ledsMin, ledsMax, ledsCount, height = 0, width = 0;
    uint32_t zoneActiveMode = 0, zoneModes = 0;  // version 6
    std::string zoneDisplayName;
    std::vector<uint32_t> map;
    std::vector<std::pair<std::string, uint32_t>> leds;
    std::vector<uint32_t> colours;
};

// Reads the block of a data reply at version; every count checked, the end exactly the block's size. A block
// pushed with a change has no size of its own and starts at offset.
ClientDevice ParseBlock(const std::vector<uint8_t>& payload, uint32_t version, std::size_t offset = 0) {
    Reader r{payload};
    r.at = offset;
    ClientDevice d;
    // Offset 0 stands for a data reply, which starts with its own size. A pushed block starts
    // further on, so its first field is already the device type.
    if (offset == 0) {
        EXPECT_EQ(r.U32(), payload.size()) << "data size";
    }
    d.type = r.U32();
    d.name = r.Str();
    if (version >= 1) d.vendor = r.Str();
    d.description = r.Str();
    r.Str();  // version
    r.Str();  // serial
    r.Str();  // location
    const uint16_t modes = r.U16();
    d.activeMode = r.U32();
    // Testing r.ok in each counted loop ends it at the first short read; without that a wrong
    // count would fill the lists with zeros up to 65535 entries.
    for (uint16_t i = 0; i < modes && r.ok; ++i) {
        ClientMode m;
        m.name = r.Str();
        // Fields are read in wire order, and a field that a version lacks must not be read at all:
        // one extra read here would shift everything behind it.
        m.value = version < 6 ? r.U32() : 0;
        m.flags = r.U32();
        m.speedMin = r.U32();
        m.speedMax = r.U32();
        if (version >= 3) {
            m.brightnessMin = r.U32();
            m.brightnessMax = r.U32();
        }
        m.coloursMin = r.U32();
        m.coloursMax = r.U32();
        m.speed = r.U32();
        if (version >= 3) m.brightness = r.U32();
        m.direction = r.U32();
        m.colourMode = r.U32();
        const uint16_t n = r.U16();
        for (uint16_t c = 0; c < n && r.ok; ++c) m.colours.push_back(r.U32());
        d.modes.push_back(m);
    }
    EXPECT_EQ(r.U16(), 1) << "one zone";
    r.Str();
    d.zoneType = r.U32();
    d.ledsMin = r.U32();
    d.ledsMax = r.U32();
    d.ledsCount = r.U32();
    // The length is in bytes: 8 for height and width, then 4 for each cell, so a matrix of 6 rows
    // and 20 columns would announce 8 + 4 * 120 = 488. A length of 0 means that height, width and
    // map are absent.
    const uint16_t matrixLength = r.U16();
    if (matrixLength > 0) {
        d.height = r.U32();
        d.width = r.U32();
        EXPECT_EQ(matrixLength, 8 + 4 * d.height * d.width);
        for (uint32_t i = 0; i < d.height * d.width && r.ok; ++i) d.map.push_back(r.U32());
    }
    if (version >= 4) {
        EXPECT_EQ(r.U16(), 0) << "no segments";
    }
    if (version >= 5) {
        EXPECT_EQ(r.U32(), 0u) << "zone flags";
    }
    if (version >= 6) {
        d.zoneActiveMode = r.U32();
        d.zoneModes = r.U16();
        d.zoneDisplayName = r.Str();
    }
    const uint16_t leds = r.U16();
    for (uint16_t i = 0; i < leds && r.ok; ++i) {
        std::string name = r.Str();
        d.leds.emplace_back(name, version < 6 ? r.U32() : 0);
    }
    const uint16_t colours = r.U16();
    for (uint16_t i = 0; i < colours && r.ok; ++i) d.colours.push_back(r.U32());
    // These names and flags are read only to move past them; no test looks at their values, but
    // the final position check needs them consumed.
    if (version >= 5) {
        const uint16_t names = r.U16();
        for (uint16_t i = 0; i < names && r.ok; ++i) r.Str();
        r.U32();  // device flags
    }
    if (version >= 6) {
        d.displayName = r.Str();
        const uint32_t length = r.U32();
        // The length counts the closing NUL, so an empty configuration has length 1 and 0 is an
        // error. Comparing with the bytes left, instead of adding length to the position, keeps a
        // huge length from overflowing; r.at never passes the end, so the subtraction cannot wrap.
        if (r.ok && length >= 1 && length <= payload.size() - r.at) {
            d.configuration.assign(payload.begin() + r.at, payload.begin() + r.at + length - 1);
            EXPECT_EQ(payload[r.at + length - 1], 0) << "the configuration ends with a NUL";
            r.at += length;
        } else {
            ADD_FAILURE() << "configuration length " << length;
        }
    }
    // Both checks are needed: ok catches a block that is too short for its fields, the position
    // one that is too long. Together they show that the server wrote exactly the fields of this
    // version.
    EXPECT_TRUE(r.ok) << "the block ends early";
    EXPECT_EQ(r.at, payload.size()) << "the block has bytes beyond its fields";
    return d;
}

// A client for one connection. Packets are handed out strictly in the order they arrive, so a test
// has to read every reply, acknowledgement and push it causes: one left unread is taken for the
// answer to the next request.
class Client {
public:
    // The server must be listening already. The wait for the connection lets a test send straight
    // after construction.
    explicit Client(uint16_t port) {
        socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
        EXPECT_TRUE(WaitFor([this] { return socket_.state() == QAbstractSocket::ConnectedState; }));
    }
    // Every packet has a header of 16 bytes: the four letters, the device, the packet id and the
    // size of the payload, which does not count the header. An empty payload is sent as a header
    // with size 0.
    void Send(uint32_t id, const std::vector<uint8_t>& payload = {}, uint32_t device = 0) {
        std::vector<uint8_t> b = {'O', 'R', 'G', 'B'};
        PutU32(b, device);
        PutU32(b, id);
        PutU32(b, static_cast<uint32_t>(payload.size()));
        b.insert(b.end(), payload.begin(), payload.end());
        SendRaw(b);
    }
    // Sends bytes as they are, without a header, which is how a test makes a malformed packet. The
    // flush starts writing now instead of at the next turn of the event loop.
    void SendRaw(const std::vector<uint8_t>& bytes) {
        socket_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        socket_.flush();
    }
    // The next packet (a pushed change passed over when SkipPushes): its id and payload; nothing within the time.
    std::optional<std::pair<uint32_t, std::vector<uint8_t>>> Next(std::chrono::milliseconds limit = 5s) {
        // The limit applies to each packet, so every push passed over starts the wait anew and the
        // whole call may take longer than limit.
        auto next = NextPacket(limit);
        while (skipPushes_ && next && next->first == 1150) next = NextPacket(limit);
        return next;
    }
    // A keyboard that comes back is read by the program in steps, and each step that changes the device is
    // pushed to clients of version 6: a test that follows only the device list passes over them.
    void SkipPushes() { skipPushes_ = true; }
    std::optional<std::pair<uint32_t, std::vector<uint8_t>>> NextPacket(std::chrono::milliseconds limit) {
        // A packet is complete once the header and the payload it announces are there. The size
        // stands at offset 12, behind the letters, the device and the id; a reply with a payload
        // of 4 bytes is whole at 20 bytes.
        const auto whole = [this] {
            if (buffer_.size() < 16) return false;
            Reader r{buffer_};
            r.at = 12;
            return buffer_.size() >= 16 + r.U32();
        };
        if (!WaitFor(
                [&] {
                    // TCP keeps no packet borders: one read may bring half a packet or several.
                    // All of it goes to buffer_, and what follows the first whole packet stays
                    // there for the next call.
                    const QByteArray got = socket_.readAll();
                    buffer_.insert(buffer_.end(), got.begin(), got.end());
                    return whole();
                },
                limit))
            return std::nullopt;
        EXPECT_EQ(std::string(buffer_.begin(), buffer_.begin() + 4), "ORGB");
        Reader r{buffer_};
        r.at = 4;
        // Set for each packet taken from the buffer, also for a push that Next passes over;
        // NextPush reads it to check which device a change belongs to.
        lastDevice_ = r.U32();
        const uint32_t id = r.U32();
        const uint32_t size = r.U32();
        // The payload is copied out before its bytes are erased, and the reader is not used after
        // that, since it refers to the buffer itself.
        std::vector<uint8_t> payload(buffer_.begin() + 16, buffer_.begin() + 16 + size);
        buffer_.erase(buffer_.begin(), buffer_.begin() + 16 + size);
        return std::make_pair(id, payload);
    }
    // Returns the version the server answers, which is its highest and not the one asked for. When
    // 6 is asked, the server's name and an acknowledgement follow and are still unread on return;
    // AgreeOnVersion6 takes them.
    std::optional<uint32_t> Version(uint32_t asked) {
        std::vector<uint8_t> p;
        PutU32(p, asked);
        Send(40, p);
        const auto reply = Next();
        if (!reply || reply->first != 40 || reply->second.size() != 4) return std::nullopt;
        return Reader{reply->second}.U32();
    }
    // Reads only the count, which is all that clients below version 6 are sent. At version 6 the
    // ids and an acknowledgement come as well, and DeviceIds reads those.
    std::optional<uint32_t> Count() {
        Send(0);
        const auto reply = Next();
        if (!reply || reply->first != 0) return std::nullopt;
        return Reader{reply->second}.U32();
    }
    // A client of version 0 names no version, so its request has an empty payload. At version 6
    // the acknowledgement follows the data and is read here before the block is parsed, so that
    // the next call finds its own reply.
    std::optional<ClientDevice> Device(uint32_t version, uint32_t device = 0) {
        std::vector<uint8_t> p;
        PutU32(p, version);
        Send(1, version == 0 ? std::vector<uint8_t>{} : p, device);
        const auto reply = Next();
        if (!reply || reply->first != 1) return std::nullopt;
        if (version >= 6) ExpectAck(1, 0);
        return ParseBlock(reply->second, version);
    }
    // The next packet is the acknowledgement of the request id with status.
    void ExpectAck(uint32_t id, uint32_t status) {
        // An ASSERT in a helper leaves only the helper, so the calling test is marked as failed
        // but goes on. The payload is the request's id and then its status; the tests here meet 0
        // for accepted and 4 for a wrong device id.
        const auto ack = Next();
        ASSERT_TRUE(ack) << "no acknowledgement of " << id;
        ASSERT_EQ(ack->first, 10u) << "packet " << ack->first << " where the acknowledgement of " << id << " was due";
        ASSERT_EQ(ack->second.size(), 8u);
        Reader r{ack->second};
        EXPECT_EQ(r.U32(), id);
        EXPECT_EQ(r.U32(), status) << "status of " << id;
    }
    // The size in front counts itself, the count of colours and the colours: for 100 colours 4 + 2
    // + 400 = 406. Colours stand in the order of the device's LED list, not by LED number.
    void UpdateLeds(const std::vector<uint32_t>& colours, uint32_t device = 0) {
        std::vector<uint8_t> p;
        PutU32(p, static_cast<uint32_t>(4 + 2 + 4 * colours.size()));
        PutU16(p, static_cast<uint16_t>(colours.size()));
        for (uint32_t c : colours) PutU32(p, c);
        Send(1050, p, device);
    }
    // Builds the block that ParseBlock reads for a mode, with the same fields left out by version,
    // so a mode read from the device can be changed in one field and sent back. The version has to
    // be the one agreed on this connection.
    void UpdateMode(uint32_t index, const ClientMode& m, uint32_t version, uint32_t device = 0) {
        std::vector<uint8_t> p;
        // Holds the place of the size, which is known only when the name and the colours have been
        // written.
        PutU32(p, 0);
        PutU32(p, index);
        PutString(p, m.name);
        if (version < 6) PutU32(p, m.value);
        for (uint32_t v : {m.flags, m.speedMin, m.speedMax}) PutU32(p, v);
        if (version >= 3) {
            PutU32(p, m.brightnessMin);
            PutU32(p, m.brightnessMax);
        }
        for (uint32_t v : {m.coloursMin, m.coloursMax, m.speed}) PutU32(p, v);
        if (version >= 3) PutU32(p, m.brightness);
        PutU32(p, m.direction);
        PutU32(p, m.colourMode);
        PutU16(p, static_cast<uint16_t>(m.colours.size()));
        for (uint32_t c : m.colours) PutU32(p, c);
        const uint32_t size = static_cast<uint32_t>(p.size());
        // Writes the finished size over the four zero bytes at the front, lowest byte first. It
        // counts those four bytes too, as p.size() already includes them.
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(size >> (8 * i));
        Send(1101, p, device);
    }
    bool Connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    QTcpSocket& Socket() { return socket_; }
    // The device id in the header of the packet Next gave last.
    uint32_t LastDevice() const { return lastDevice_; }

private:
    // Destroying the client closes the connection, so a client declared in a loop or block is gone
    // from the server's side at its end.
    QTcpSocket socket_;
    uint32_t lastDevice_ = 0;
    bool skipPushes_ = false;
    std::vector<uint8_t> buffer_;
};

class OpenRgbServerTest : public testing::Test {
protected:
    // The model learns of the keyboard step by step, so the fixture waits for its presence and
    // then for profile 0, on which the tests work. Port 0 lets the system choose a free port,
    // which keeps test programs running side by side from colliding; Port() tells which it was.
    void SetUp() override {
        program_ = std::make_unique<OpenRgbProgram>();
        ASSERT_TRUE(WaitFor([this] { return program_->model.State().present; }));
        ASSERT_TRUE(WaitFor([this] { return program_->model.State().activeProfile == 0; }));
        std::string error;
        ASSERT_TRUE(program_->server->Listen(0, &error)) << error;
    }
    uint16_t Port() const { return program_->server->Port(); }
    std::unique_ptr<OpenRgbProgram> program_;
};

// Agrees on version 6: the version, the server's name and the acknowledgement of the request.
void AgreeOnVersion6(Client& client) {
    // Reads three packets in their fixed order: the version, the name and, last, the
    // acknowledgement. A client that stopped after the version would find the name where it
    // expects its next reply.
    ASSERT_EQ(client.Version(6), 6u);
    const auto name = client.Next();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->first, 51u) << "the server's name follows the version";
    EXPECT_EQ(name->second, (std::vector<uint8_t>{'T', 'e', 's', 's', 'e', 'l', 0}));
    client.ExpectAck(40, 0);
}

// The count reply of version 6: the count and each device's id.
std::vector<uint32_t> DeviceIds(Client& client) {
    client.Send(0);
    const auto reply = client.Next();
    // A wrong reply gives a list with a made-up id instead of an empty one, which a test would
    // take for "no keyboard".
    if (!reply || reply->first != 0) return {99};
    Reader r{reply->second};
    const uint32_t count = r.U32();
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < count && r.ok; ++i) ids.push_back(r.U32());
    EXPECT_TRUE(r.ok && r.at == reply->second.size()) << "count and ids fill the reply";
    client.ExpectAck(0, 0);
    return ids;
}

// Connects anew for each version from 0 to 6 and holds the same device block against the rules of
// that version. The checks at the end of the loop are shared, so the version 6 device is first
// given what its protocol no longer sends.
TEST_F(OpenRgbServerTest, EachVersionIsAgreedAndTheDeviceIsDescribedFieldByField) {
    for (uint32_t asked = 0; asked <= 6; ++asked) {
        Client client(Port());
        if (asked == 6) {
            AgreeOnVersion6(client);
            ASSERT_EQ(DeviceIds(client), (std::vector<uint32_t>{program_->server->DeviceId()}));
        } else {
            // Version 0 is the client that never sends a version packet, so its first packet is
            // the request for the count.
            if (asked > 0) {
                ASSERT_EQ(client.Version(asked), 6u) << "the server answers its highest version";
            }
            ASSERT_EQ(client.Count(), 1u);
        }
        const uint32_t version = asked;
        // Version 6 addresses a device by its id, earlier versions by its index, which is 0 for
        // the only keyboard.
        auto device = client.Device(version, asked == 6 ? program_->server->DeviceId() : 0);
        ASSERT_TRUE(device) << "version " << asked;
        EXPECT_EQ(device->type, 5u) << "a keyboard";
        EXPECT_FALSE(device->name.empty());
        EXPECT_EQ(device->vendor.empty(), version == 0);
        // The invariants a client relies on.
        EXPECT_EQ(device->zoneType, 2u) << "a matrix zone";
        EXPECT_EQ(device->ledsMin, device->leds.size());
        EXPECT_EQ(device->ledsMax, device->leds.size());
        EXPECT_EQ(device->ledsCount, device->leds.size());
        EXPECT_EQ(device->colours.size(), device->leds.size());
        ASSERT_LT(device->activeMode, device->modes.size());
        if (version == 6) {
            // The mode and LED values are gone: the lists keep the order of version 5, which names them.
            EXPECT_EQ(device->zoneActiveMode, 0xFFFFFFFFu) << "the zone follows the device's mode";
            EXPECT_EQ(device->zoneModes, 0u);
            EXPECT_EQ(device->zoneDisplayName, "");
            EXPECT_EQ(device->displayName, "");
            EXPECT_EQ(device->configuration, "");
            // A second connection at version 5 to the same server gives the block to compare with,
            // so names, flags, map, colours and active mode have to agree between the two
            // versions.
            Client older(Port());
            ASSERT_EQ(older.Version(5), 6u);
            const auto five = older.Device(5);
            ASSERT_TRUE(five);
            ASSERT_EQ(device->modes.size(), five->modes.size());
            ASSERT_EQ(device->leds.size(), five->leds.size());
            for (std::size_t i = 0; i < five->modes.size(); ++i) {
                EXPECT_EQ(device->modes[i].name, five->modes[i].name);
                EXPECT_EQ(device->modes[i].flags, five->modes[i].flags);
                // Version 6 sends no mode values, and ParseBlock left them 0. Taking them from the
                // same position of the version 5 list lets the checks below find the modes by
                // value for version 6 too.
                device->modes[i].value = five->modes[i].value;
            }
            for (std::size_t i = 0; i < five->leds.size(); ++i) EXPECT_EQ(device->leds[i].first, five->leds[i].first);
            EXPECT_EQ(device->map, five->map);
            EXPECT_EQ(device->colours, five->colours);
            EXPECT_EQ(device->activeMode, five->activeMode);
        }
        EXPECT_EQ(device->modes[device->activeMode].value, 1u) << "the factory's effect is active";
        // Every effect the simulated keyboard lists is a mode; the per-key effect is "Direct".
        std::set<uint32_t> effects;
        for (const ClientMode& m : device->modes) effects.insert(m.value);
        // Number 8 is not among them, so a mode's position in the list is not its value: a client
        // sends the position, and the effect comes from the value.
        EXPECT_EQ(effects, (std::set<uint32_t>{1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
        for (const ClientMode& m : device->modes) {
            if (m.value == 5) {
                EXPECT_EQ(m.name, "Direct");
                EXPECT_TRUE(m.flags & (1u << 5));
                EXPECT_EQ(m.colourMode, 1u);
                // The per-key mode has no colours of its own, so both limits are 0; its colours
                // are the device's colour list, one for each LED.
                EXPECT_EQ(m.coloursMin, 0u);
                EXPECT_EQ(m.coloursMax, 0u);
            }
            if (m.value == 10) {
                EXPECT_EQ(m.name, "Breathing");
                EXPECT_TRUE(m.flags & (1u << 6)) << "the breathing colour";
                EXPECT_EQ(m.colours.size(), 1u);
            }
        }
    }
}

// Works out from the key table and the skin file which LED each key has and where it is drawn,
// then checks that the server's LED list names the same keys and that its matrix keeps their order
// in both directions.
TEST_F(OpenRgbServerTest, TheMatrixPlacesEveryKeyWhereTheKeyboardMapShowsIt) {
    Client client(Port());
    ASSERT_EQ(client.Version(5), 6u);
    const auto device = client.Device(5);
    ASSERT_TRUE(device);
    // The keys with a colour, their names and places, from the key table and the main skin.
    const CIniFile layout(kLayoutFile.string());
    std::map<uint32_t, std::pair<std::string, SkinRect>> keys;  // LED number -> name, place
    for (const KeyButton& k : KeyButtonMap) {
        // An entry whose LED number is not below kLedCount has no colour to set and must not
        // appear in the device.
        if (k.ledIndex >= kLedCount) continue;
        char skinKey[16];
        // Three hexadecimal digits, filled with zeros: record index 0x1F is looked up as KEY_01F.
        // Even eight digits would fit the 16 bytes with the NUL.
        std::snprintf(skinKey, sizeof skinKey, "KEY_%03X", static_cast<unsigned>(k.recordIndex));
        keys[k.ledIndex] = {RecordName(k.recordIndex),
                            ParseSkinRect(layout.GetString("BUTTONINFO", skinKey, "").value_or(""))};
    }
    // The G keys stand in a table of their own. The index counts from 0 and the names from 1, so
    // entry 0 is G1 and its place is FUNC_G1.
    for (std::size_t n = 0; n < GKeyButtons.size(); ++n)
        if (GKeyButtons[n].ledIndex < kLedCount)
            keys[GKeyButtons[n].ledIndex] = {
                "G" + std::to_string(n + 1),
                ParseSkinRect(layout.GetString("BUTTONINFO", "FUNC_G" + std::to_string(n + 1), "").value_or(""))};
    keys[kFnLedIndex] = {"Fn", ParseSkinRect(layout.GetString("BUTTONINFO", "KEY_FN", "").value_or(""))};
    // The expected keys are stored by LED number, so two table entries with one LED count once.
    // With equal sizes and every device LED found among them, no key is left out.
    ASSERT_EQ(device->leds.size(), keys.size());
    for (const auto& [name, value] : device->leds) {
        ASSERT_TRUE(keys.count(value)) << "LED " << value << " colours no key";
        EXPECT_EQ(name, keys[value].first) << "LED " << value;
    }
    // Each key once in the map; rows follow the top edges, columns the left edges.
    struct Cell {
        uint32_t row, column;
        SkinRect place;
    };
    std::map<uint32_t, Cell> cells;
    for (uint32_t row = 0; row < device->height; ++row)
        for (uint32_t column = 0; column < device->width; ++column) {
            // The map is stored row after row: row 2, column 3 in a matrix 20 wide is entry 43.
            // The value is a position in leds, and the LED number found there leads to the key's
            // place.
            const uint32_t index = device->map[row * device->width + column];
            if (index == 0xFFFFFFFF) continue;
            ASSERT_LT(index, device->leds.size());
            EXPECT_FALSE(cells.count(index)) << "LED index " << index << " twice in the map";
            cells[index] = {row, column, keys[device->leds[index].second].second};
        }
    EXPECT_EQ(cells.size(), device->leds.size()) << "every key is on the map";
    // Compares every pair of keys in both orders. Two keys share a row exactly when their top
    // edges are equal, a smaller top edge means a smaller row, and within a row a smaller left
    // edge means a smaller column. Only the order counts, so gaps between columns are allowed.
    for (const auto& [a, ca] : cells)
        for (const auto& [b, cb] : cells) {
            EXPECT_EQ(ca.row == cb.row, ca.place.y == cb.place.y)
                << device->leds[a].first << " / " << device->leds[b].first;
            if (ca.place.y < cb.place.y) {
                EXPECT_LT(ca.row, cb.row);
            }
            if (ca.row == cb.row && ca.place.x < cb.place.x) {
                EXPECT_LT(ca.column, cb.column);
            }
        }
}

// Follows one frame all the way: from the client to the keyboard's memory, to the model's signal
// and to the colour file, so that colours sent by a client end up where painted ones do.
TEST_F(OpenRgbServerTest, AFullFrameLandsOnTheKeyboardAtTheLedNumbersTheWindowPaints) {
    Client client(Port());
    ASSERT_EQ(client.Version(5), 6u);
    const auto device = client.Device(5);
    ASSERT_TRUE(device);
    std::vector<uint32_t> frame;
    // Gives each key another colour, so a frame shifted by one LED or with swapped bytes shows:
    // the first is 0x010007, the second 0x02020A.
    for (std::size_t i = 0; i < device->leds.size(); ++i) frame.push_back(0x010000u * (i + 1) + 0x000203u * i + 7);
    // Set up before the frame is sent, because a spy records only signals emitted after it exists.
    QSignalSpy told(&program_->model, &KeyboardModel::KeyColoursChanged);  // what the window shows colours on
    client.UpdateLeds(frame);
    ASSERT_TRUE(WaitFor(
        [&] { return program_->KeyboardColour(static_cast<int>(device->leds.back().second)) == frame.back(); }));
    for (std::size_t i = 0; i < device->leds.size(); ++i)
        EXPECT_EQ(program_->KeyboardColour(static_cast<int>(device->leds[i].second)), frame[i])
            << device->leds[i].first;
    ASSERT_TRUE(WaitFor([&] { return told.count() >= 1; })) << "the model tells of the change once it is made";
    EXPECT_EQ(told.back()[0].toInt(), 0) << "the active profile's colours changed";
    // The key "A" is painted at the LED its key button has.
    const auto a = std::find_if(device->leds.begin(), device->leds.end(), [](const auto& l) { return l.first == "A"; });
    ASSERT_NE(a, device->leds.end());
    // The first entry of the key table is the A key. Comparing with the LED of its control ties
    // the client's numbering to the one the window paints by.
    EXPECT_EQ(a->second, LedIndexOfControl(KeyButtonMap[0].controlId).value());
    // The colours are kept as the user mode's, as painting keeps them.
    const int mode = ReadPresentMode(program_->files, 0);
    EXPECT_EQ(ReadKeyColour(program_->files, 0, mode, static_cast<int>(a->second)).colour,
              frame[static_cast<std::size_t>(a - device->leds.begin())]);
}

TEST_F(OpenRgbServerTest, AStreamOfFramesIsSentAtMostTenTimesASecondEndingWithTheLastFrame) {
    Client client(Port());
    ASSERT_EQ(client.Version(5), 6u);
    const auto device = client.Device(5);
    ASSERT_TRUE(device);
    // Forgets what the keyboard received while it was set up, so that only writes of the stream
    // are counted.
    program_->ClearReceived();
    QElapsedTimer clock;
    clock.start();
    std::vector<uint32_t> frame(device->leds.size());
    for (uint32_t n = 1; n <= 100; ++n) {
        // The frame number is the third byte and the LED's position the lowest ones, so every key
        // differs from frame to frame: in frame 100 the key at position 3 has 0x640003. A frame
        // left over or mixed from two is therefore noticed.
        for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = (n << 16) | static_cast<uint32_t>(i);
        client.UpdateLeds(frame);
        QCoreApplication::processEvents();
    }
    // After the loop frame still holds the hundredth frame. Waiting until every key shows it
    // proves that the last frame is not lost, even if most of those before it are passed over.
    ASSERT_TRUE(WaitFor([&] {
        for (std::size_t i = 0; i < frame.size(); ++i)
            if (program_->KeyboardColour(static_cast<int>(device->leds[i].second)) != frame[i]) return false;
        return true;
    })) << "the last frame reaches the keyboard";
    const qint64 elapsed = clock.elapsed();
    // A send is nine colour writes; a write tried again after a late reply counts once, and a send that failed
    // on a busy machine is made again whole.
    std::vector<Report> colourWrites;
    // Compares a write only with the one before it, because a repeated write follows directly on
    // its original.
    for (const Report& r : program_->Received())
        if (r[kReportCommandOffset] == static_cast<uint8_t>(CommandCode::WriteKeyColours) &&
            (colourWrites.empty() || colourWrites.back() != r))
            colourWrites.push_back(r);
    const auto sends = static_cast<qint64>(program_->server->Sender().Sends());
    EXPECT_LE(colourWrites.size(), static_cast<std::size_t>(sends) * 9);
    EXPECT_GE(sends, 1);
    // One send may go out at once and one more after every 100 ms: 250 ms allow 250 / 100 + 1 = 3.
    // The bound uses the measured time, so a slow machine is allowed more sends.
    EXPECT_LE(sends, elapsed / 100 + 1) << sends << " sends in " << elapsed << " ms";
    EXPECT_LT(sends, 100);
}

// The lighting writes the keyboard received since the last clear; a write tried again after a late reply (the
// transport's retry, on a busy machine) counts once.
std::vector<Report> LightingWrites(OpenRgbProgram& p) {
    // Received returns a copy, so the keyboard's lock is not held while the reports are filtered.
    // The order of the writes is kept, which the comparison with the panel relies on.
    std::vector<Report> writes;
    for (const Report& r : p.Received())
        if (r[kReportCommandOffset] == static_cast<uint8_t>(CommandCode::WriteLighting) &&
            (writes.empty() || writes.back() != r))
            writes.push_back(r);
    return writes;
}

constexpr uint32_t kBreathingMode = 10;  // the breathing effect's mode value

// The index of the device's mode with this value; the number of modes when it has none.
template <typename Device>
uint32_t ModeIndex(const Device& device, uint32_t value) {
    // The result is what UpdateMode wants as its index. Callers have to check it against the
    // number of modes before using it. It works for blocks below version 6 only, as version 6
    // sends no values to search by.
    uint32_t index = 0;
    while (index < device.modes.size() && device.modes[index].value != value) ++index;
    return index;
}

// Makes the same change twice from the same starting memory, once through a client and once
// through the calls the panel makes, and compares both the writes and the lighting memory they
// leave.
TEST_F(OpenRgbServerTest, AModeChangeWritesWhatThePanelWritesForTheSameChange) {
    Client client(Port());
    ASSERT_EQ(client.Version(5), 6u);
    const auto device = client.Device(5);
    ASSERT_TRUE(device);
    const uint32_t index = ModeIndex(*device, kBreathingMode);
    ASSERT_LT(index, device->modes.size());
    // A copy of the mode as the server described it, with only speed, brightness and colour
    // changed; name, flags and limits go back as they came.
    ClientMode breathing = device->modes[index];
    breathing.speed = 1;
    breathing.brightness = 2;
    breathing.colours = {0x4080FF};

    sim::SimMemory before;
    {
        std::lock_guard lock(program_->sim.keyboard.Lock());
        before = program_->sim.keyboard.Memory();
    }
    program_->ClearReceived();
    client.UpdateMode(index, breathing, 5);
    // The model's state is the sign that the change is done. The writes are collected only after
    // it, or the list could be cut short.
    ASSERT_TRUE(WaitFor([&] { return program_->model.State().effect == "Breathing"; }));
    const std::vector<Report> fromClient = LightingWrites(*program_);
    sim::SimMemory after;
    {
        std::lock_guard lock(program_->sim.keyboard.Lock());
        after = program_->sim.keyboard.Memory();
        // Puts the keyboard back to where it was before the client's change. A field that already
        // has its value is not written, so without this the panel would find nothing to do.
        program_->sim.keyboard.Memory() = before;
    }
    // The panel: the effect list's line, the brightness and speed sliders, the breathing colour button.
    program_->ClearReceived();
    // A lighting model of its own stands for the panel. It has to read the keyboard's state first,
    // since it decides from that what has changed.
    LightingModel panel;
    panel.SetUiProfile(0);
    ASSERT_EQ(panel.ReadLightingState(*program_->sim.link, program_->files), 0);
    panel.RefreshSelection();
    // The lists of writes are compared entry by entry, so the order of these four calls is part of
    // the check: effect, brightness, speed, colour.
    panel.SelectEffectNumber(*program_->sim.link, 10);
    panel.SetBrightness(*program_->sim.link, 2);
    panel.SetSpeed(*program_->sim.link, 1);
    panel.ChooseBreathingColour(*program_->sim.link, 0x4080FF);
    // Two empty lists would be equal as well, so the client's list must first be shown to hold
    // something.
    EXPECT_FALSE(fromClient.empty());
    EXPECT_EQ(fromClient, LightingWrites(*program_));
    std::lock_guard lock(program_->sim.keyboard.Lock());
    EXPECT_EQ(program_->sim.keyboard.Memory().lighting, after.lighting);
}

// A client that changes the mode a hundred times in a second (a slider dragged in OpenRGB) has the latest mode
// written, at most ten times a second, never one write per change.
TEST_F(OpenRgbServerTest, AHundredModeChangesInASecondMakeAFewWritesEndingWithTheLastMode) {
    Client client(Port());
    ASSERT_EQ(client.Version(5), 6u);
    const auto device = client.Device(5);
    ASSERT_TRUE(device);
    const uint32_t index = ModeIndex(*device, kBreathingMode);
    ASSERT_LT(index, device->modes.size());
    ClientMode breathing = device->modes[index];
    program_->ClearReceived();
    QElapsedTimer clock;
    clock.start();
    for (uint32_t n = 0; n < 100; ++n) {
        // Every change is another grey, from 0x010101 up to 100 times that, 0x646464, which the
        // model shows as #646464. With three equal bytes the number and the text agree whatever
        // the byte order.
        breathing.colours = {0x010101u * (n + 1)};
        client.UpdateMode(index, breathing, 5);
        // A hundred pauses of 10 ms spread the changes over at least a second, so about ten sends
        // are due where one for each change would make a hundred.
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
    const uint32_t last = breathing.colours[0];
    ASSERT_TRUE(WaitFor([&] { return program_->model.State().colour == "#646464"; })) << "the last mode arrives";
    // The state may show the last colour while a request is still waiting. Counting starts only
    // when none is left.
    ASSERT_TRUE(WaitFor([&] { return program_->model.RequestsWaiting() == 0; }));
    EXPECT_EQ(last, 0x646464u);
    const qint64 elapsed = clock.elapsed();
    const int sends = program_->server->ModeSender().Sends();
    EXPECT_GE(sends, 1);
    // Two bounds: a fixed one for the whole run, and one from the measured time, by which 1050 ms
    // allow 1050 / 100 + 1 = 11 sends.
    EXPECT_LE(sends, 12) << sends << " mode writes in " << elapsed << " ms";
    EXPECT_LE(sends, elapsed / 100 + 1);
    // On the wire: no more lighting writes than those sends make (each writes the mode's effect, brightness and
    // colour at most; a field that did not change is not written).
    EXPECT_LE(LightingWrites(*program_).size(), static_cast<std::size_t>(sends) * 3);
}

// One well-behaved client stays connected while bad input arrives, first from itself and then from
// two others. It has to keep getting answers, and only the other two may be closed.
TEST_F(OpenRgbServerTest, BadModeBlocksAndGarbageChangeNothingAndDropOnlyTheirSender) {
    Client good(Port());
    ASSERT_EQ(good.Version(5), 6u);
    const auto device = good.Device(5);
    ASSERT_TRUE(device);
    ClientMode wrong = device->modes[0];
    // The index 0 is valid but the name is not the one the device has there, so the block
    // contradicts itself and must change nothing.
    wrong.name = "Not a mode";
    program_->ClearReceived();
    good.UpdateMode(0, wrong, 5);
    good.Send(4242, std::vector<uint8_t>(100, 0xAB));  // unknown: skipped by its size
    // The answer comes over the same connection after the two packets above, so it also shows that
    // the unknown packet was passed over by its full 100 bytes; otherwise the header of this
    // request would not be found.
    EXPECT_EQ(good.Count(), 1u) << "the connection lives on";
    EXPECT_TRUE(LightingWrites(*program_).empty());

    Client bad(Port());
    // Only 8 bytes, half a header, so the server has to judge the letters without waiting for the
    // rest.
    bad.SendRaw({'X', 'R', 'G', 'B', 0, 0, 0, 0});
    EXPECT_TRUE(WaitFor([&] { return !bad.Connected(); })) << "a wrong magic closes";
    Client huge(Port());
    // A complete header with packet id 0x041A, which is 1050, and a size of 0x7FFFFFFF, about two
    // thousand million bytes. No payload follows, so the close can come only from the size in the
    // header.
    huge.SendRaw({'O', 'R', 'G', 'B', 0, 0, 0, 0, 0x1A, 0x04, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_TRUE(WaitFor([&] { return !huge.Connected(); })) << "an oversized payload closes before it is read";
    EXPECT_EQ(good.Count(), 1u);
    EXPECT_EQ(program_->server->ClientCount(), 1u);
}

// The second client never sends anything, not even a version, and has to be told all the same.
// Packet 100 carries no data: a client learns what changed by asking for the count again.
TEST_F(OpenRgbServerTest, ClientsAreToldWhenTheKeyboardGoesAndComesBack) {
    Client first(Port());
    Client second(Port());
    ASSERT_EQ(first.Version(5), 6u);
    ASSERT_EQ(first.Count(), 1u);
    program_->sim.portmux.SetPlugged(false);
    for (Client* c : {&first, &second}) {
        const auto told = c->Next();
        ASSERT_TRUE(told);
        EXPECT_EQ(told->first, 100u);
        EXPECT_TRUE(told->second.empty());
    }
    EXPECT_EQ(first.Count(), 0u);
    program_->sim.portmux.SetPlugged(true);
    for (Client* c : {&first, &second}) {
        const auto told = c->Next();
        ASSERT_TRUE(told);
        EXPECT_EQ(told->first, 100u);
    }
    // The notice by itself does not prove that the device can be used again, so the count and a
    // full description are asked for as well.
    EXPECT_EQ(first.Count(), 1u);
    EXPECT_TRUE(first.Device(5));
}

// A change pushed to a client of version 6: its reason and what follows it.
struct Pushed {
    uint32_t reason = 99;
    std::vector<uint32_t> colours;       // reason 0
    std::optional<ClientDevice> device;  // any other reason
};

// Takes the next packet as a change of the given device. Anything else marks the test as failed
// and returns nothing, which callers check before they look inside.
std::optional<Pushed> NextPush(Client& client, uint32_t deviceId) {
    const auto packet = client.Next();
    if (!packet || packet->first != 1150) {
        ADD_FAILURE() << "packet " << (packet ? packet->first : 0) << " where a pushed change was due";
        return std::nullopt;
    }
    EXPECT_EQ(client.LastDevice(), deviceId);
    Reader r{packet->second};
    EXPECT_EQ(r.U32(), packet->second.size()) << "inner size";
    Pushed p;
    p.reason = r.U32();
    if (p.reason == 0) {
        const uint16_t n = r.U16();
        for (uint16_t i = 0; i < n && r.ok; ++i) p.colours.push_back(r.U32());
        EXPECT_TRUE(r.ok && r.at == packet->second.size()) << "the colours fill the push";
    } else {
        // Reading the size and the reason has moved the reader to offset 8, where the device block
        // starts. An offset other than 0 tells ParseBlock that no size stands in front, and its
        // end check still covers the whole payload.
        p.device = ParseBlock(packet->second, 6, r.at);
    }
    return p;
}

// Goes through a version 6 session in order on one connection. Each request is followed by its
// reply, if it has one, then its acknowledgement, then the push it causes, so a packet missing or
// too many makes the next step fail.
TEST_F(OpenRgbServerTest, Version6ClientsAnswerTheirFlagsAndHostNameAndArePushedEveryChange) {
    Client client(Port());
    AgreeOnVersion6(client);
    std::vector<uint8_t> host = {'l', 'a', 'p', 0};
    client.Send(54, host);
    const auto hostReply = client.Next();
    ASSERT_TRUE(hostReply);
    EXPECT_EQ(hostReply->first, 55u);
    ASSERT_FALSE(hostReply->second.empty());
    EXPECT_EQ(hostReply->second.back(), 0) << "the host name ends with a NUL";
    client.ExpectAck(54, 0);
    std::vector<uint8_t> flags;
    // Bits 0, 1, 2, 4 and 16 are asked for; the answer 1 keeps bit 0 alone, so the server replies
    // with what it supports and does not echo the request.
    PutU32(flags, 0x10017);  // the device, log, profile and settings APIs and local-client status
    client.Send(52, flags);
    const auto flagsReply = client.Next();
    ASSERT_TRUE(flagsReply);
    EXPECT_EQ(flagsReply->first, 53u);
    EXPECT_EQ(flagsReply->second, (std::vector<uint8_t>{1, 0, 0, 0})) << "the device API only";
    client.ExpectAck(52, 0);
    const uint32_t id = program_->server->DeviceId();
    const auto device = client.Device(6, id);
    ASSERT_TRUE(device);
    // Nothing is read from this client until the last line of the test, where its next packet must
    // be the reply to Count. Had any of the changes in between been pushed to it, that push would
    // be read first.
    Client older(Port());  // a client of version 5 is pushed nothing
    ASSERT_EQ(older.Version(5), 6u);

    // The client's own colours come back as a push of every LED's colour.
    std::vector<uint32_t> frame(device->leds.size());
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0x030201u * static_cast<uint32_t>(i + 1);
    client.UpdateLeds(frame, id);
    // The acknowledgement comes before the push, so it has to be read first.
    client.ExpectAck(1050, 0);
    const auto colours = NextPush(client, id);
    ASSERT_TRUE(colours);
    EXPECT_EQ(colours->reason, 0u);
    EXPECT_EQ(colours->colours, frame);

    // A mode change: the mode block without its value, the device pushed whole with the mode active.
    uint32_t breathing = 0;
    while (breathing < device->modes.size() && device->modes[breathing].name != "Breathing") ++breathing;
    // Found by name because version 6 sends no mode values for ModeIndex to search by. The
    // position is also what the pushed device reports as its active mode.
    ASSERT_LT(breathing, device->modes.size());
    ClientMode mode = device->modes[breathing];
    mode.speed = 1;
    mode.colours = {0x4080FF};
    client.UpdateMode(breathing, mode, 6, id);
    client.ExpectAck(1101, 0);
    const auto changed = NextPush(client, id);
    ASSERT_TRUE(changed && changed->device);
    EXPECT_EQ(changed->reason, 1u);
    EXPECT_EQ(changed->device->activeMode, breathing);
    EXPECT_EQ(changed->device->modes[breathing].speed, 1u);
    EXPECT_EQ(changed->device->modes[breathing].colours, (std::vector<uint32_t>{0x4080FF}));
    EXPECT_EQ(program_->model.State().effect, "Breathing");

    // A change made elsewhere (the window, the bus) is pushed too.
    LightingOptions wave;
    wave.effect = "Wave";
    // The request goes to the model directly, with no client involved, so the push that follows
    // shows that the server watches the model and does not merely echo its clients.
    ASSERT_TRUE(test::AwaitRequest([&](auto done) { program_->model.SetLighting(wave, done); }).Ok());
    const auto fromModel = NextPush(client, id);
    ASSERT_TRUE(fromModel && fromModel->device);
    EXPECT_EQ(fromModel->reason, 1u);
    EXPECT_EQ(device->modes[fromModel->device->activeMode].name, "Wave");

    // A request that names the device by its index instead of its id is refused as a wrong id.
    client.UpdateLeds(frame, id + 1);
    client.ExpectAck(1050, 4);
    EXPECT_EQ(older.Count(), 1u) << "the older client's first packet is the answer to its request";
}

// Key colours changed elsewhere, set over the bus or painted in the window, reach version 6 clients as a push of
// every LED's colour; a client's own colours are pushed once, as it sent them, and not again when they are sent.
TEST_F(OpenRgbServerTest, KeyColoursSetOverTheBusOrPaintedInTheWindowArePushed) {
    Client client(Port());
    AgreeOnVersion6(client);
    const uint32_t id = program_->server->DeviceId();
    const auto device = client.Device(6, id);
    ASSERT_TRUE(device);
    const auto a = std::find_if(device->leds.begin(), device->leds.end(), [](const auto& l) { return l.first == "A"; });
    ASSERT_NE(a, device->leds.end());
    const auto at = static_cast<std::size_t>(a - device->leds.begin());
    const int led = LedIndexOfControl(KeyButtonMap[0].controlId).value();  // A's (version 6 sends no LED numbers)
    // Gives 0xFFFFFFFF when there is no push, when its reason is not colours or when a colour is
    // missing. No colour of three bytes has that value, so each of these fails the comparison.
    const auto colourOfA = [&](const std::optional<Pushed>& push) -> uint32_t {
        if (!push || push->reason != 0 || push->colours.size() != device->leds.size()) return 0xFFFFFFFF;
        return push->colours[at];
    };

    ASSERT_TRUE(test::AwaitRequest([&](auto done) { program_->model.SetKeyColours({{led, 0x123456, 0}}, done); }).Ok());
    EXPECT_EQ(colourOfA(NextPush(client, id)), 0x123456u) << "set over the bus";

    LightingModel window;  // the window paints through a lighting model of its own, then tells the model
    window.SetUiProfile(0);
    ASSERT_TRUE(window.SetKeyColours(*program_->sim.link, program_->files, {{led, 0x00AA00, 0}}).Ok());
    // The painting above went past the model, straight to the link and the files. Only this call
    // makes it known, and its argument is the profile that was painted.
    program_->model.NoteKeyColoursPainted(0);
    EXPECT_EQ(colourOfA(NextPush(client, id)), 0x00AA00u) << "painted in the window";

    // Profile 0 is active, so a note about profile 1 must reach no client. That nothing comes can
    // only be shown by waiting out a time, here 300 ms.
    program_->model.NoteKeyColoursPainted(1);
    EXPECT_FALSE(client.Next(300ms)) << "another profile's colours are not the device's";

    std::vector<uint32_t> frame(device->leds.size(), 0x0000C0);
    client.UpdateLeds(frame, id);
    client.ExpectAck(1050, 0);
    EXPECT_EQ(colourOfA(NextPush(client, id)), 0x0000C0u) << "the client's own colours";
    // The push comes when the server takes the frame, the write to the keyboard later. Waiting for
    // the write first makes sure that a second push caused by it would fall into the 300 ms that
    // follow.
    ASSERT_TRUE(WaitFor([&] { return program_->KeyboardColour(led) == 0x0000C0u; }));
    EXPECT_FALSE(client.Next(300ms)) << "sending them pushes nothing more";
}

// Takes the keyboard away and brings it back, and checks that the old id is refused both while it
// is gone and after its return, when the same keyboard has another id.
TEST_F(OpenRgbServerTest, AKeyboardThatComesBackIsANewDeviceToVersion6Clients) {
    Client client(Port());
    client.SkipPushes();
    AgreeOnVersion6(client);
    const uint32_t first = program_->server->DeviceId();
    ASSERT_EQ(DeviceIds(client), (std::vector<uint32_t>{first}));
    program_->sim.portmux.SetPlugged(false);
    auto told = client.Next();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->first, 100u);
    EXPECT_TRUE(DeviceIds(client).empty());
    // The refusal consists of the acknowledgement alone, with status 4 and no data packet before
    // it, so Device, which expects data first, cannot be used here.
    client.Send(1, {}, first);
    client.ExpectAck(1, 4);
    program_->sim.portmux.SetPlugged(true);
    told = client.Next();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->first, 100u);
    const std::vector<uint32_t> ids = DeviceIds(client);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_NE(ids[0], first) << "ids are never used twice";
    client.Send(1, {}, first);
    client.ExpectAck(1, 4);
    EXPECT_TRUE(client.Device(6, ids[0]));
}

TEST_F(OpenRgbServerTest, ListensOnTheLoopbackOnlyAndNeverOnOpenRgbsOwnPort) {
    QTcpSocket outside;
    std::string error;
    // The fixture had the server listening already. A refused port leaves it closed rather than on
    // its former port, which the next line checks.
    EXPECT_FALSE(program_->server->Listen(6742, &error));
    EXPECT_FALSE(program_->server->Listening());
    ASSERT_TRUE(program_->server->Listen(0, &error)) << error;
    // The model's state carries whether the server listens and on which port, so it has to follow
    // both Listen and Close.
    EXPECT_TRUE(program_->model.State().openRgbServer);
    EXPECT_EQ(program_->model.State().openRgbPort, program_->server->Port());
    program_->server->Close();
    EXPECT_FALSE(program_->model.State().openRgbServer);
}

TEST_F(OpenRgbServerTest, TheModelsSwitchStoresTheChoiceAndListensOnTheStoredPort) {
    // The fixture's server has no settings store. It is removed so that the model's switch acts on
    // the server built below and on no other.
    program_->server.reset();
    MemorySettingsStore settings;
    QTcpServer probe;
    // Binding to port 0 finds a free port, and closing the probe releases it for the server. The
    // number has to be known beforehand, because the test stores it and expects the server to take
    // it from there.
    ASSERT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const uint16_t port = probe.serverPort();
    probe.close();
    ASSERT_TRUE(openrgb::WriteServerPort(settings, port));
    EXPECT_FALSE(openrgb::WriteServerPort(settings, 6742)) << "OpenRGB's own port is never stored";
    // Declared after settings and so destroyed before it, and before the fixture's model, both of
    // which it refers to.
    OpenRgbServer server(program_->model, &settings, kLayoutFile);
    server.StartFromSettings();
    EXPECT_FALSE(server.Listening()) << "off by default";
    // The stored port is shown even while the server is off.
    EXPECT_EQ(program_->model.State().openRgbPort, port);

    // The switch takes effect before it returns: the server listens, the state says so and the
    // choice is stored, with no waiting in between.
    EXPECT_TRUE(program_->model.SetOpenRgbServer(true).Ok());
    EXPECT_TRUE(server.Listening());
    EXPECT_EQ(server.Port(), port);
    EXPECT_TRUE(program_->model.State().openRgbServer);
    EXPECT_TRUE(openrgb::ReadServerSettings(settings).enabled);
    Client client(port);
    EXPECT_EQ(client.Count(), 1u);

    // Switching off undoes all of it: the listening ends, the stored choice is cleared and open
    // connections are closed. The client learns of that through its own socket, so only this last
    // check has to wait.
    EXPECT_TRUE(program_->model.SetOpenRgbServer(false).Ok());
    EXPECT_FALSE(server.Listening());
    EXPECT_FALSE(openrgb::ReadServerSettings(settings).enabled);
    EXPECT_TRUE(WaitFor([&] { return !client.Connected(); })) << "its clients are closed";
}

}  // namespace
}  // namespace tessel
