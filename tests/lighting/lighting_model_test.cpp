/*
 * Drives the lighting model against a simulated keyboard and checks its decoded state, its
 * selected line and the exact bytes it sends. A test changes the simulated memory with SetRecord,
 * brings it into the model with Read, then calls a setter and compares Writes() with offsets
 * counted from the start of the lighting memory. Read has to come before the setters, because they
 * work on the shown profile and the effect list it loads. Faults set on the simulated keyboard
 * show what the model keeps when a command fails.
 */
#include "lighting/lighting_model.h"

#include <gtest/gtest.h>

#include "tests/support/lighting_fixture.h"

namespace tessel {
namespace {

using test::LightingBytes;
using test::WrittenBytes;

// GoogleTest builds a new fixture for each test, so the simulated memory, the panel state file and
// the model start afresh and no test sees another's changes.
class LightingModelTest : public ::testing::Test, protected test::LightingFixture {
protected:
    // Reads the keyboard, selects the line of the effect code and forgets the reads.
    void Read(int profile = 0) {
        // The profile is set before the read, which decodes the record of the shown profile.
        model.SetUiProfile(profile);
        // A failed ASSERT leaves only this helper; the test body that called it still goes on.
        ASSERT_EQ(model.ReadLightingState(*sim.link, files), 0);
        model.RefreshSelection();
        ClearReceived();
    }
    // Changes only the keyboard's memory, at record start plus offset; the model keeps its old
    // values until the next Read.
    void SetRecord(int profile, std::size_t offset, uint8_t value) {
        WithMemory([&](sim::SimMemory& m) { m.lighting[profile * kLightingRecordSize + offset] = value; });
    }

    LightingModel model;
};

TEST_F(LightingModelTest, ReadDecodesTheShownProfileAndTheEffectList) {
    SetRecord(1, kLightBrightness, 2);
    SetRecord(1, kLightEffect, 16);
    Read(1);
    EXPECT_EQ(model.State().brightness, 2);
    EXPECT_EQ(model.State().effectCode, 16);
    EXPECT_EQ(model.Lines().count, 17);
    EXPECT_EQ(model.SelectedEffect(), 16);
    EXPECT_EQ(model.Record(0)[kLightBrightness], 5);  // the other records are kept too
}

TEST_F(LightingModelTest, ShortEffectListLeavesAnUnlistedCodeWithoutALine) {
    WithMemory([](sim::SimMemory& m) {
        // Zero entries make no line, so clearing the list first leaves exactly the three entries
        // set below.
        std::fill_n(m.settings.begin() + kSettingsEffectList, kEffectListSize, 0);
        m.settings[kSettingsEffectList] = 1;
        m.settings[kSettingsEffectList + 1] = 2;
        m.settings[kSettingsEffectList + 2] = 3;
    });
    SetRecord(0, kLightEffect, 9);
    Read();
    EXPECT_EQ(model.Lines().count, 3);
    EXPECT_EQ(model.SelectedLine(), std::nullopt);
}

struct RefreshRow {
    const char* name;
    uint8_t code;
    uint8_t direction;
    int effect;  // the effect of the selected line after the refresh
};

TEST_F(LightingModelTest, RefreshSelectsTheLineOfCodeAndDirection) {
    // The rows run on one model and their order counts: direction 5 decides nothing by itself, so
    // the second row passes only because the first left effect 6 selected.
    const RefreshRow rows[] = {
        {"code 2 reversed selects effect 6", 2, 0xFF, 6},
        {"code 2 with direction 5 keeps the line of effect 6", 2, 5, 6},
        {"code 2 forward selects effect 2", 2, 0, 2},
        {"code 4 forward selects effect 7", 4, 0, 7},
        {"code 15 selects effect 15", 15, 0, 15},
    };
    for (const RefreshRow& row : rows) {
        SetRecord(0, kLightEffect, row.code);
        SetRecord(0, kLightDirection, row.direction);
        Read();
        EXPECT_EQ(model.SelectedEffect(), row.effect) << row.name;
    }
}

TEST_F(LightingModelTest, Effect15ShowsTheBreathingGroupOnlyAfterARefresh) {
    // The panel must be open here, as a closed one shows no group at any moment and the first
    // check would then prove nothing.
    ASSERT_TRUE(model.OpenPanel(files));
    Read();
    ASSERT_TRUE(model.SelectEffectNumber(*sim.link, 15).Ok());
    EXPECT_FALSE(model.Visibility(LightingMoment::Select).Has(LightingGroup::BreathingColour));
    // The selection wrote the effect to the simulated record, so this read finds effect 15 there
    // without any SetRecord.
    Read();
    EXPECT_EQ(model.SelectedEffect(), 15);
    EXPECT_TRUE(model.Visibility(LightingMoment::Refresh).Has(LightingGroup::BreathingColour));
}

TEST_F(LightingModelTest, ClosedPanelShowsNothing) {
    Read();
    EXPECT_FALSE(model.PanelOpen());
    EXPECT_TRUE(model.Visibility(LightingMoment::Refresh).None());
    ASSERT_TRUE(model.OpenPanel(files));
    EXPECT_TRUE(model.Visibility(LightingMoment::Refresh).Has(LightingGroup::EffectList));
    ASSERT_TRUE(model.ClosePanel(files));
    EXPECT_TRUE(model.Visibility(LightingMoment::Open).None());
}

TEST_F(LightingModelTest, PanelStateIsReadPerProfileAndOnlyOneOpensIt) {
    test::WriteText(files.panelStateFile, "[KEYCOLOR]\nProfile0=1\nProfile1=2\n");
    // Profile 1 is read once while the panel is closed and once after profile 0 opened it; both
    // orders are needed to show that 2 changes nothing.
    Read(1);
    EXPECT_FALSE(model.PanelOpen());  // 2 leaves the state as it was
    Read(0);
    EXPECT_TRUE(model.PanelOpen());
    Read(1);
    EXPECT_TRUE(model.PanelOpen());  // and a value other than 1 never closes it
}

TEST_F(LightingModelTest, FailedRecordReadKeepsThePreviousRecord) {
    Read(1);
    const LightingRecordBytes before = model.Record(1);
    const DecodedLighting decoded = model.State();
    // Both records now differ from what the model holds, so a read that got through would show
    // brightness 1.
    SetRecord(0, kLightBrightness, 1);
    SetRecord(1, kLightBrightness, 1);
    {
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Faults().failCommand = static_cast<uint8_t>(CommandCode::ReadLighting);
    }
    // Failed record reads still count as success for the whole call; the next test gets -1 when
    // the settings cannot be read.
    ASSERT_EQ(model.ReadLightingState(*sim.link, files), 0);
    EXPECT_EQ(model.Record(1), before);
    EXPECT_EQ(model.State(), decoded);
    EXPECT_EQ(model.Record(0)[kLightBrightness], 5);
}

TEST_F(LightingModelTest, UnreadableSettingsEmptyTheListAndKeepTheState) {
    SetRecord(0, kLightBrightness, 3);
    Read();
    {
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Faults().failCommand = static_cast<uint8_t>(CommandCode::ReadSettings);
    }
    // Brightness 1 is in memory only, so finding 3 afterwards proves that the state was not
    // decoded again.
    SetRecord(0, kLightBrightness, 1);
    EXPECT_EQ(model.ReadLightingState(*sim.link, files), -1);
    EXPECT_EQ(model.Lines().count, 0);
    EXPECT_EQ(model.State().brightness, 3);
    model.RefreshSelection();
    EXPECT_EQ(model.SelectedLine(), std::nullopt);
}

TEST_F(LightingModelTest, EffectWritesGoToTheShownProfilesRecord) {
    Read(2);
    ASSERT_TRUE(model.SelectEffectNumber(*sim.link, 6).Ok());
    // The third record starts at 84, which makes a record 42 bytes long. Effect 6 is code 2
    // reversed, so it takes two writes: the code at 84 + 0 and the direction 0xFF at 84 + 3.
    EXPECT_EQ(Writes(), (std::vector<WrittenBytes>{LightingBytes(84, {2}), LightingBytes(87, {0xFF})}));
    EXPECT_EQ(model.State().effectCode, 2);
    EXPECT_EQ(model.SelectedEffect(), 6);
    WithMemory([](sim::SimMemory& m) {
        EXPECT_EQ(m.lighting[84], 2);
        EXPECT_EQ(m.lighting[87], 0xFF);
    });
}

TEST_F(LightingModelTest, UnlistedEffectsAreRefusedWithNothingSent) {
    Read();
    // This call takes an effect number and the next one a line of the list; each is checked before
    // anything goes out.
    EXPECT_EQ(model.SelectEffectNumber(*sim.link, 8).result, kResultBadValue);
    EXPECT_EQ(model.SelectEffect(*sim.link, 17).result, kResultBadValue);  // lines 0..16
    EXPECT_TRUE(Writes().empty());
}

TEST_F(LightingModelTest, SlidersWriteOnlyOnChange) {
    SetRecord(0, kLightBrightness, 2);
    SetRecord(0, kLightSpeed, 5);
    Read();
    EXPECT_EQ(model.SpeedPosition(), 0);
    EXPECT_TRUE(model.SetBrightness(*sim.link, 3).sent);
    EXPECT_FALSE(model.SetBrightness(*sim.link, 3).sent);
    // The comparison is with the value last set, not with the one first read, so going back to 2
    // is sent again.
    EXPECT_TRUE(model.SetBrightness(*sim.link, 2).sent);
    EXPECT_FALSE(model.SetSpeedPosition(*sim.link, 0).sent);  // position 0 is speed 5, as read
    EXPECT_TRUE(model.SetSpeedPosition(*sim.link, 5).sent);
    EXPECT_EQ(model.SpeedPosition(), 5);
    EXPECT_EQ(model.SetBrightness(*sim.link, 6).result, kResultBadValue);
    EXPECT_EQ(Writes(),
              (std::vector<WrittenBytes>{LightingBytes(1, {3}), LightingBytes(1, {2}), LightingBytes(2, {0})}));
}

TEST_F(LightingModelTest, ColourPaletteGridAndMulticolourWrites) {
    Read();
    EXPECT_TRUE(model.SetPaletteLine(*sim.link, 6, 7).Ok());
    EXPECT_TRUE(model.SetPaletteLine(*sim.link, 0, 6).Ok());
    EXPECT_EQ(model.SetPaletteLine(*sim.link, 0, 7).result, kResultBadValue);
    EXPECT_TRUE(model.SetGridColour(*sim.link, 3).Ok());
    EXPECT_TRUE(model.ToggleBreathingMulticolour(*sim.link).Ok());
    // The reactive colour shares its bytes with the breathing colour: byte 4 is cleared to end
    // multicolour, then bytes 5 to 7 take the colour lowest byte first, so 0x332211 goes out as
    // 0x11, 0x22, 0x33.
    EXPECT_TRUE(model.ChooseReactiveColour(*sim.link, 0x332211).Ok());
    EXPECT_FALSE(model.State().multicolour);
    EXPECT_EQ(model.State().breathingColour, 0x332211u);
    EXPECT_TRUE(model.ToggleReactiveMulticolour(*sim.link).Ok());
    EXPECT_TRUE(model.State().reactiveMulticolour);
    EXPECT_TRUE(model.SetDirection(*sim.link, DirectionSide::Right).Ok());
    EXPECT_EQ(Writes(), (std::vector<WrittenBytes>{LightingBytes(9, {7}), LightingBytes(10, {6}),
                                                   LightingBytes(17, {3}), LightingBytes(4, {1}), LightingBytes(4, {0}),
                                                   LightingBytes(5, {0x11, 0x22, 0x33}), LightingBytes(4, {1}),
                                                   LightingBytes(3, {0})}));
}

TEST_F(LightingModelTest, PresetWritesItsColourAndLeavesTheStateAlone) {
    Read();
    const DecodedLighting before = model.State();
    // Unlike the other setters, a preset changes the keyboard but not the decoded state, so the
    // two differ until the next read.
    EXPECT_TRUE(model.ApplyPreset(*sim.link, 3).Ok());
    EXPECT_EQ(Writes(), (std::vector<WrittenBytes>{LightingBytes(4, {0}), LightingBytes(5, {0, 126, 255})}));
    EXPECT_EQ(model.State(), before);
    EXPECT_EQ(model.ApplyPreset(*sim.link, 9).result, kResultBadValue);
}

TEST_F(LightingModelTest, RefusedWritesAreReported) {
    Read();
    {
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Faults().failCommand = static_cast<uint8_t>(CommandCode::WriteLighting);
        sim.keyboard.Faults().failStatus = 0xFF;
    }
    // The two fields answer different questions: sent says that a write went out, result says what
    // the keyboard made of it.
    const LightingWrite w = model.SetBrightness(*sim.link, 1);
    EXPECT_TRUE(w.sent);
    EXPECT_EQ(w.result, kResultStatusFF);
    EXPECT_EQ(model.State().brightness, 1);  // the panel shows the new value all the same
}

// The shared table of changes and their bytes, made through the model as the window's handlers make them.
TEST(LightingChanges, SharedTableThroughTheModel) {
    // Each row gets its own keyboard and model; on a shared one, a value already set by an earlier
    // row would not be written again.
    for (const test::LightingChange& change : test::LightingChanges()) {
        test::LightingFixture fresh;
        LightingModel m;
        ASSERT_EQ(m.ReadLightingState(*fresh.sim.link, fresh.files), 0);
        m.RefreshSelection();
        fresh.ClearReceived();
        LightingWrite w;
        switch (change.control) {
            case test::LightingControl::Effect: w = m.SelectEffectNumber(*fresh.sim.link, change.value); break;
            case test::LightingControl::Brightness: w = m.SetBrightness(*fresh.sim.link, change.value); break;
            // The table holds the keyboard's speed while the setter takes a slider position, so
            // speed 2 becomes position 3.
            case test::LightingControl::Speed: w = m.SetSpeedPosition(*fresh.sim.link, 5 - change.value); break;
            case test::LightingControl::Direction:
                w = m.SetDirection(*fresh.sim.link, change.value == 0xFF ? DirectionSide::Left : DirectionSide::Right);
                break;
            case test::LightingControl::Colour: w = m.ChooseBreathingColour(*fresh.sim.link, change.value); break;
            case test::LightingControl::Preset: w = m.ApplyPreset(*fresh.sim.link, change.value); break;
            case test::LightingControl::UserMode:
                w = m.SelectUserMode(*fresh.sim.link, fresh.files, change.value);
                break;
        }
        EXPECT_TRUE(w.Ok()) << change.name;
        EXPECT_EQ(fresh.Writes(), change.writes) << change.name;
    }
}

}  // namespace
}  // namespace tessel
