/*
 * Exercises the main window's private messages, tray behaviour, language changes, skin links, exit
 * sequence and late building of its contents. Two plain tests check the message tags and the
 * language clamp; the rest share a fixture that builds the window on fake services in a temporary
 * folder. A test delivers a message or command, the window calls back into lambdas that record
 * into the fixture, and the test then reads those records and the window's own state. The device
 * count and arrival flags in the shared context steer how an open request is answered, so tests
 * set them before opening.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <thread>

#include "tests/support/fakes.h"
#include "tests/support/qt_helpers.h"
#include "ui/framework/private_messages.h"
#include "ui/main/main_window_events.h"
#include "ui/main/tessel_dlg.h"

namespace tessel {
namespace {

using Msg = PrivateMessage;

// OnPrivateMessage and TagMatches take the raw number, while the tests name messages by
// enumerator.
uint32_t N(Msg m) { return static_cast<uint32_t>(m); }

TEST(PrivateMessages, TagsSpellTheirLettersAndAWrongTagIsIgnored) {
    // The first letter lands in the highest byte: L is 0x4C, A 0x41, N 0x4E, G 0x47.
    EXPECT_EQ(FourLetterTag("LANG"), 0x4C414E47u);
    struct Case {
        Msg message;
        uint32_t tag;
    };
    // The values are written out instead of computed with FourLetterTag, because two do not follow
    // its order: Kill holds its letters reversed (0x4C4C494B reads L, L, I, K) and Led has three
    // letters below a zero top byte.
    const Case tagged[] = {{Msg::Init, 0x494E4954}, {Msg::Open, 0x4F50454E}, {Msg::Kill, 0x4C4C494B},
                           {Msg::Prof, 0x50524F46}, {Msg::Led, 0x004C4544},  {Msg::Lang, 0x4C414E47}};
    for (const Case& c : tagged) {
        EXPECT_TRUE(TagMatches(N(c.message), c.tag)) << std::hex << N(c.message);
        EXPECT_FALSE(TagMatches(N(c.message), 0)) << std::hex << N(c.message);
        // Flipping the lowest bit gives the nearest wrong tag, for example 0x4C414E46 for Lang, so
        // a comparison that looked at only part of the value would be caught.
        EXPECT_FALSE(TagMatches(N(c.message), c.tag ^ 1)) << std::hex << N(c.message);
        // A tag that is valid for one message must still be refused for the others.
        for (const Case& other : tagged) {
            if (other.tag != c.tag) {
                EXPECT_FALSE(TagMatches(N(c.message), other.tag));
            }
        }
    }
    // Keyboard removed and slider moved do not examine their first parameter; unknown numbers never match.
    EXPECT_TRUE(TagMatches(N(Msg::KeyboardRemoved), 12345));
    EXPECT_TRUE(TagMatches(N(Msg::SliderMoved), 1211));
    // A genuine tag does not rescue a message number that is not in the enumeration.
    EXPECT_FALSE(TagMatches(0x1234, kTagOpen));
}

TEST(PrivateMessages, SendersSendALanguageIndexAboveFourAsZero) {
    EXPECT_EQ(ClampLanguageIndexForSend(3), 3);
    // 4 is the last index sent unchanged; 5 falls back to 0 and is not cut down to 4.
    EXPECT_EQ(ClampLanguageIndexForSend(4), 4);
    EXPECT_EQ(ClampLanguageIndexForSend(5), 0);
}

// The shell with fake services: texts are "KEY@index", opened addresses are recorded.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // The skin file exists but is empty, so each test starts without layout entries and writes
        // the ones it needs.
        dir_.Write("Skins/Main.ini", "");
        window_ = std::make_unique<CTesselDlg>(Services());
    }

    // The result holds raw pointers to fixture members and lambdas that capture the fixture, so a
    // window built from it must not outlive the fixture. Windows made from separate calls report
    // into the same records.
    MainWindowServices Services() {
        MainWindowServices services;
        services.context = &context_;
        services.paths = BuildFixedPaths(dir_.Path(), "tessel");
        // The index is part of the returned text, so an expected "PROFILE_OK@2" proves both which
        // key was asked for and in which language.
        services.lookup = [](TextSection, std::string_view key, int index) {
            return std::string(key) + "@" + std::to_string(index);
        };
        // Reads the same member that storeLanguage writes, so a stored language is what the window
        // sees at its next query.
        services.languageIndex = [this] { return languageIndex_; };
        services.prompt = &prompt_;
        services.openUrl = [this](const QUrl& url) { opened_.push_back(url.toString().toStdString()); };
        services.releaseInstanceResources = [this] { ++released_; };
        services.storeLanguage = [this](int index) { languageIndex_ = index; };
        // The returned flag is the editor's consent: with editorCloses_ false the exit sequence
        // has to stop.
        services.closeKeyEditor = [this] {
            editorCalls_.push_back("close");
            return editorCloses_;
        };
        services.relabelKeyEditor = [this](int index) { editorCalls_.push_back("relabel " + std::to_string(index)); };
        return services;
    }

    // A window as the program makes it: its contents wait for their first need, and start-up asks for the
    // pending-edits mark, the placement, the language and the tray meanwhile.
    std::unique_ptr<CTesselDlg> WindowWaitingInTheTray() {
        MainWindowServices services = Services();
        // Has to be set before the services are moved into the window, which takes them at
        // construction.
        services.buildContentsOnFirstNeed = true;
        auto window = std::make_unique<CTesselDlg>(std::move(services));
        window->SetChangesPending(false);
        window->LoadStateImages();
        window->PlaceShellControls();
        // Language 2 differs from the fixture's languageIndex_ of 0, so texts ending in "@2" later
        // show that the request made before the contents existed was kept.
        window->OnPrivateMessage(N(Msg::Lang), kTagLang, 2);
        window->OnPrivateMessage(N(Msg::Init), kTagInit, 0);
        return window;
    }

    // Calls the handler directly on the test's thread, without the event queue, so effects can be
    // checked as soon as it returns.
    intptr_t Deliver(Msg m, uint32_t tag, intptr_t second = 0) { return window_->OnPrivateMessage(N(m), tag, second); }
    // Changes only the file; tests that depend on the new content call ApplySkin afterwards.
    void WriteSkin(const std::string& content) { dir_.Write("Skins/Main.ini", content); }

    test::TempFolder dir_;
    AppContext context_;
    test::RecordingPrompt prompt_;
    int languageIndex_ = 0;
    std::vector<std::string> opened_;
    int released_ = 0;
    std::vector<std::string> editorCalls_;
    bool editorCloses_ = true;
    // Declared last and therefore destroyed first, while the context, prompt and records that its
    // services point to are still alive.
    std::unique_ptr<CTesselDlg> window_;
};

TEST_F(MainWindowTest, EveryPrivateMessageWithAWrongTagChangesNothing) {
    // With a keyboard counted, an Open that was wrongly accepted would show the window, which the
    // visibility check below would notice.
    context_.lastDeviceCount = 1;
    QSignalSpy exits(window_.get(), &CTesselDlg::ExitFinished);
    QSignalSpy ready(window_.get(), &CTesselDlg::TrayReady);
    for (Msg m : {Msg::Init, Msg::Open, Msg::Kill, Msg::Prof, Msg::Led, Msg::Lang}) {
        Deliver(m, 0x12345678, 2);
    }
    EXPECT_EQ(exits.count(), 0);
    EXPECT_EQ(released_, 0);
    EXPECT_EQ(ready.count(), 0);
    EXPECT_FALSE(window_->IsTrayReady());
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(prompt_.messages.empty());
    // The tooltip is still empty because no relabel has been accepted; a Lang message that got
    // through would have filled it with a text ending in "@2".
    EXPECT_TRUE(window_->Button(command_id::kMinimize).TooltipText().isEmpty());
}

TEST_F(MainWindowTest, RelabelWithTheLangTagReloadsTextsInTheCarriedLanguage) {
    Deliver(Msg::Lang, kTagLang, 2);
    EXPECT_EQ(window_->Button(command_id::kMinimize).TooltipText(), QStringLiteral("MAIN_MINIMIZE_PROMPT@2"));
    EXPECT_EQ(window_->Button(command_id::kClose).TooltipText(), QStringLiteral("MAIN_CLOSE_PROMPT@2"));
    EXPECT_EQ(window_->Button(command_id::kOk).text(), QStringLiteral("PROFILE_OK@2"));
    // The tag is a real one but belongs to Open, so index 3 is dropped and the texts stay at 2.
    Deliver(Msg::Lang, kTagOpen, 3);
    EXPECT_EQ(window_->Button(command_id::kOk).text(), QStringLiteral("PROFILE_OK@2"));
}

TEST_F(MainWindowTest, RelabelIsForwardedToTheAboutBoxWhichChecksTheTagToo) {
    // The box is made by this command, so it has to run before there is anything to forward the
    // relabel to.
    window_->OnCommand(command_id::kTrayAbout);
    ASSERT_NE(window_->AboutBox(), nullptr);
    EXPECT_EQ(window_->AboutBox()->windowTitle(), QStringLiteral("LANG_ABOUT_TITLE@0"));
    Deliver(Msg::Lang, kTagLang, 1);
    EXPECT_EQ(window_->AboutBox()->DescriptionText(), QStringLiteral("GUANYU_JIESHAO@1"));
    EXPECT_EQ(window_->AboutBox()->CopyrightText(), QStringLiteral("GUANYU_BANQUAN@1"));
    EXPECT_EQ(window_->AboutBox()->OkText(), QStringLiteral("LANG_ABOUT_OK@1"));
    // Goes straight to the box, past the window's own check: tag 0 must be refused there as well,
    // leaving the text at index 1 and not 3.
    window_->AboutBox()->OnLanguageMessage(0, 3);
    EXPECT_EQ(window_->AboutBox()->OkText(), QStringLiteral("LANG_ABOUT_OK@1"));
}

TEST_F(MainWindowTest, OpenWithoutAKeyboardShowsTheNoDevicePrompt) {
    Deliver(Msg::Open, kTagOpen);
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"MAIN_NO_DEVICE_PROMPT@0"});
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(MainWindowTest, OpenWithAKeyboardShowsTheWindowWithATaskbarButton) {
    // Gives the window the tool style first, so that the later check proves that opening removed
    // it.
    window_->ApplyWindowStyle();
    EXPECT_TRUE(window_->windowFlags().testFlag(Qt::Tool));
    context_.lastDeviceCount = 1;
    Deliver(Msg::Open, kTagOpen);
    EXPECT_TRUE(prompt_.messages.empty());
    // Visibility is checked together with the flag because Qt hides a widget when its window flags
    // are changed; a show done before that change would be lost.
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(window_->windowFlags().testFlag(Qt::Tool));
}

TEST_F(MainWindowTest, InitMarksTheTrayReadyAndHides) {
    QSignalSpy ready(window_.get(), &CTesselDlg::TrayReady);
    // Shown first, since hiding a window that was already hidden would prove nothing.
    window_->show();
    Deliver(Msg::Init, kTagInit);
    EXPECT_TRUE(window_->IsTrayReady());
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(ready.count(), 1);
}

TEST_F(MainWindowTest, KillRunsTheExitSequence) {
    QSignalSpy exits(window_.get(), &CTesselDlg::ExitFinished);
    // An open About box and a pending-edits mark give the exit sequence something to hide and
    // something to clear.
    window_->OnCommand(command_id::kTrayAbout);
    window_->SetChangesPending(true);
    Deliver(Msg::Kill, kTagKill);
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(released_, 1);
    EXPECT_FALSE(window_->isVisible());
    // The box is hidden by the exit but still exists, as it is dereferenced here.
    EXPECT_FALSE(window_->AboutBox()->isVisible());
    EXPECT_FALSE(window_->ChangesPending());
    EXPECT_FALSE(window_->TrayIcon().IsPresent());
}

TEST_F(MainWindowTest, TheKeyEditorIsRelabelledAndAskedToCloseAndARefusalStopsTheExit) {
    Deliver(Msg::Lang, kTagLang, 2);
    EXPECT_EQ(editorCalls_, std::vector<std::string>{"relabel 2"});

    QSignalSpy exits(window_.get(), &CTesselDlg::ExitFinished);
    // On a refusal the window is already hidden, but instance resources are kept and ExitFinished
    // is not emitted, so the program can go on running.
    editorCloses_ = false;
    Deliver(Msg::Kill, kTagKill);
    EXPECT_EQ(editorCalls_.back(), "close");
    EXPECT_EQ(exits.count(), 0) << "the program keeps running, hidden";
    EXPECT_EQ(released_, 0);
    EXPECT_FALSE(window_->isVisible());

    // A refused exit must leave the window able to run the whole sequence when Kill comes again.
    editorCloses_ = true;
    Deliver(Msg::Kill, kTagKill);
    EXPECT_EQ(exits.count(), 1);
}

TEST_F(MainWindowTest, SendFromAnotherThreadWaitsForTheWindowThread) {
    // Starts at -1 so that the 0 expected later can only come from the send itself.
    intptr_t result = -1;
    std::atomic<bool> done{false};
    std::thread sender([&] {
        result = window_->SendPrivateMessage(N(Msg::Lang), kTagLang, 1);
        done = true;
    });
    // The sender is blocked until this thread handles the message, so the wait has to come before
    // join; joining first would leave both threads waiting for each other.
    EXPECT_TRUE(test::WaitUntil([&] { return done.load(); }));
    // After the join, result can be read without a lock even though it is a plain integer.
    sender.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window_->Button(command_id::kOk).text(), QStringLiteral("PROFILE_OK@1"));

    // Unlike the send, a post returns at once: the text stays at index 1 until this thread gets to
    // its events, then changes to 3.
    window_->PostPrivateMessage(N(Msg::Lang), kTagLang, 3);
    EXPECT_EQ(window_->Button(command_id::kOk).text(), QStringLiteral("PROFILE_OK@1"));  // not yet handled
    EXPECT_TRUE(test::WaitUntil([&] { return window_->Button(command_id::kOk).text() == "PROFILE_OK@3"; }));
}

TEST_F(MainWindowTest, SkinLinkIsOpenedOnlyWhenItIsAWebAddress) {
    struct Case {
        const char* name;
        const char* skin;
        // An empty list means that the link is refused and nothing at all is opened.
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"web address", "[SCREEN]\nLink=https://example.org/tessel\n", {"https://example.org/tessel"}},
        {"scheme in capitals", "[SCREEN]\nLink=HTTP://example.org\n", {"http://example.org"}},
        {"local file address", "[SCREEN]\nLink=file:///etc/passwd\n", {}},
        {"program path", "[SCREEN]\nLink=/usr/bin/xterm\n", {}},
        {"script address", "[SCREEN]\nLink=javascript:alert(1)\n", {}},
        {"no link: the installation's web site", "[SCREEN]\nMain=x.jpg\n", {"https://site.example/"}},
    };
    // Present for all the cases, so a refused Link is also shown not to fall back to the
    // installation's site; only a skin without a Link does that. The capitals case expects "http"
    // because QUrl puts the scheme in lower case.
    dir_.Write("Links.ini", "[LINKS]\nSite=https://site.example/\n");
    for (const Case& c : cases) {
        WriteSkin(c.skin);
        window_->ApplySkin();  // points the layout reader at the file; the pictures do not matter here
        opened_.clear();
        window_->OnCommand(command_id::kWebLink);
        EXPECT_EQ(opened_, c.opened) << c.name;
    }
}

TEST_F(MainWindowTest, LinkButtonsOpenTheInstallationsAddressesAndOnlyWebAddresses) {
    const int buttons[] = {command_id::kMakerSite, command_id::kSocial1, command_id::kSocial2};
    // Clears the record, presses the three buttons in order and returns a copy, so each call
    // reports only its own openings.
    auto openedByButtons = [&] {
        opened_.clear();
        for (int button : buttons) window_->OnCommand(button);
        return opened_;
    };
    EXPECT_EQ(openedByButtons(), std::vector<std::string>{}) << "no Links.ini: nothing is opened";

    // Written after the window was built and without applying the skin again, so the addresses
    // must be looked up later than construction. Site and Social1 pass; Social2 is a file address
    // and is dropped, leaving two entries in button order.
    dir_.Write("Links.ini",
               "[LINKS]\nSite=https://site.example/\nSocial1=https://social.example/one\n"
               "Social2=file:///etc/passwd\n");
    EXPECT_EQ(openedByButtons(), (std::vector<std::string>{"https://site.example/", "https://social.example/one"}));
}

// The icons at the window's foot are buttons: a click opens the installation's address, an address not installed
// leaves its button out of sight, and the version text opens the About box.
TEST_F(MainWindowTest, FooterIconsAreButtonsAndOnlyThoseWithAnAddressAreShown) {
    WriteSkin(
        "[BUTTONINFO]\nCONTROL_Network=24,384,28,28\nCONTROL_Facebook=58,384,28,28\nCONTROL_twitter=92,384,28,28\n"
        "VORELL_VER=130,388,100,20\n");
    // Social2 is left out on purpose: its button has a place in the skin but no address. The file
    // is in place before the skin is applied and the controls are placed.
    dir_.Write("Links.ini", "[LINKS]\nSite=https://site.example/\nSocial1=https://social.example/one\n");
    window_->ApplySkin();
    window_->PlaceShellControls();
    struct Case {
        int id;
        bool shown;
        std::vector<std::string> opened;
    };
    const Case cases[] = {{command_id::kMakerSite, true, {"https://site.example/"}},
                          {command_id::kSocial1, true, {"https://social.example/one"}},
                          {command_id::kSocial2, false, {}}};
    for (const Case& c : cases) {
        CPngButton& button = window_->Button(c.id);
        EXPECT_EQ(button.ControlId(), c.id);
        // The window itself is not shown in this test, so isVisible would be false for every
        // button; isHidden tells the button's own state.
        EXPECT_EQ(button.isHidden(), !c.shown) << c.id;
        // The third number of the skin entry is a width, not a right edge: "24,384,28,28" gives
        // 28, where an edge would give 28 - 24 = 4. The button without an address is still given
        // its size.
        EXPECT_EQ(button.geometry().width(), 28) << c.id;
        opened_.clear();
        // Clicking goes through the button's signal to the window's command, and is tried on the
        // hidden button too, which must open nothing.
        button.click();
        EXPECT_EQ(opened_, c.opened) << c.id;
    }
    CPngButton& version = window_->Button(command_id::kVersion);
    EXPECT_EQ(version.ControlId(), command_id::kVersion);
    EXPECT_FALSE(version.isHidden());
    EXPECT_TRUE(version.isEnabled());
    version.click();
    ASSERT_NE(window_->AboutBox(), nullptr);
    EXPECT_TRUE(window_->AboutBox()->isVisible());
}

TEST_F(MainWindowTest, LanguageCommandStoresTheLanguageAndRelabelsEverything) {
    // Opened first so that the language change has an existing About box to relabel along with the
    // buttons and the tray tip.
    window_->OnCommand(command_id::kTrayAbout);
    window_->ChangeLanguage(3);
    EXPECT_EQ(languageIndex_, 3);
    EXPECT_EQ(window_->Button(command_id::kOk).text(), QStringLiteral("PROFILE_OK@3"));
    EXPECT_EQ(window_->AboutBox()->OkText(), QStringLiteral("LANG_ABOUT_OK@3"));
    EXPECT_EQ(window_->TrayIcon().Tip(), QStringLiteral("KEYBOARD_TRAY_DESC@3"));
}

TEST_F(MainWindowTest, EnterAndEscapeNeitherCloseNorHideAndF1OpensHelp) {
    context_.lastDeviceCount = 1;
    window_->OpenWindow();
    ASSERT_TRUE(window_->isVisible());
    // By default a Qt dialog is rejected by Escape and presses its default button on Return; here
    // neither key may take the window off the screen.
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QTest::keyClick(window_.get(), Qt::Key_Return);
    EXPECT_TRUE(window_->isVisible());
    QTest::keyClick(window_.get(), Qt::Key_F1);
    ASSERT_EQ(opened_.size(), 1u);
    // Only the end of the address is fixed, because the folder in front of it is temporary.
    EXPECT_NE(opened_[0].find("Help/index.html"), std::string::npos);
}

TEST_F(MainWindowTest, DoubleClickOnTheTrayIconWithoutAKeyboardShowsTheNoDevicePrompt) {
    // Feeds the tray icon its notification directly, so the test needs no real tray and covers the
    // path from icon to open request.
    window_->TrayIcon().OnTrayNotification(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"MAIN_NO_DEVICE_PROMPT@0"});
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(MainWindowTest, AnOpenWhileTheKeyboardsArrivalIsReadWaitsForItInsteadOfSayingNoKeyboard) {
    // No keyboard is counted yet, but one is being read: the request is noted in openAfterArrival
    // in place of a prompt that would soon be wrong.
    context_.arrivalUnderway = true;
    window_->OpenWindow();
    EXPECT_TRUE(prompt_.messages.empty());
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(context_.openAfterArrival.load()) << "the arrival must be asked to open the window";
    context_.arrivalUnderway = false;
    // Both flags are put back, so the next open is answered as for a missing keyboard and must not
    // leave a new request behind.
    context_.openAfterArrival = false;
    window_->OpenWindow();
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"MAIN_NO_DEVICE_PROMPT@0"});
    EXPECT_FALSE(context_.openAfterArrival.load());
}

TEST_F(MainWindowTest, DeviceEventsReachTheWindowAndStopAtExit) {
    MainWindowEvents events(*window_);
    std::atomic<bool> waited{false};
    // Plays the part of a device thread: it blocks until INIT is handled on the window's thread,
    // so INIT is posted only after the thread has been started.
    std::thread presence([&] {
        events.WaitUntilTrayReady();  // returns once INIT has been handled
        events.SetTrayBaseIcon(kIconKeyboardPresent);
        events.ShowTransferIcon(true);
        waited = true;
    });
    window_->PostPrivateMessage(N(Msg::Init), kTagInit, 0);
    EXPECT_TRUE(test::WaitUntil([&] { return waited.load(); }));
    presence.join();
    EXPECT_EQ(window_->TrayIcon().ShownIcon(), kIconTransfer);
    events.ShowTransferIcon(false);
    // The transfer icon only covers the base icon; when it is taken away, the base set earlier
    // from the other thread shows again.
    EXPECT_EQ(window_->TrayIcon().ShownIcon(), kIconKeyboardPresent);

    // From the exit sequence on, nothing reaches the window and nobody waits for the tray.
    window_->SetTrayReady(false);
    events.Close();
    events.WaitUntilTrayReady();
    events.SetTrayBaseIcon(kIconNoKeyboard);
    events.PostOpen();
    // With a keyboard counted, an open request that slipped past Close would show the window once
    // the events are processed.
    context_.lastDeviceCount = 1;
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->TrayIcon().ShownIcon(), kIconKeyboardPresent);
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(MainWindowTest, StateImagesAreDecodedAtFirstShowAndTheFlipSetSharesThem) {
    // The background's 300 by 120 sets the client area from which the size of the state images is
    // derived.
    test::SaveImage(dir_, "Skins/back.bmp", test::Solid(300, 120, QColor(20, 20, 20)));
    test::SaveImage(dir_, "Skins/main_normal.jpg", test::Solid(300, 120, QColor(200, 0, 0)));
    test::SaveImage(dir_, "Skins/main_over.jpg", test::Solid(300, 120, QColor(0, 200, 0)));
    WriteSkin("[SCREEN]\nMain=back.bmp\n");
    ASSERT_EQ(window_->ApplySkin(), "");
    // Only asks for the images: they stay unloaded and null until the window is first opened.
    window_->LoadStateImages();
    EXPECT_FALSE(window_->StateImagesLoaded());
    EXPECT_TRUE(window_->StateImage(state_image::kNormal).isNull());

    context_.lastDeviceCount = 1;
    window_->OpenWindow();
    ASSERT_TRUE(window_->StateImagesLoaded());
    const QImage& normal = window_->StateImage(state_image::kNormal);
    // 300 + 100 by 120 + 100.
    EXPECT_EQ(normal.size(), QSize(400, 220));  // the client area plus 100
    // JPEG does not keep colours exactly, so the stored red of 200 is tested against a threshold
    // instead of for equality.
    EXPECT_GT(qRed(normal.pixel(10, 10)), 150);
    EXPECT_GT(qGreen(window_->StateImage(state_image::kOver).pixel(10, 10)), 150);
    // QImage copies that share pixel data have the same cache key, so equal keys show that the
    // flip set was not decoded a second time.
    EXPECT_EQ(window_->StateImage(state_image::kFlipNormal).cacheKey(), normal.cacheKey());
    EXPECT_EQ(window_->StateImage(state_image::kFlipOver).cacheKey(),
              window_->StateImage(state_image::kOver).cacheKey());
    // A missing picture leaves a blank surface and start-up goes on.
    EXPECT_EQ(window_->StateImage(state_image::kArrow).size(), QSize(400, 220));
}

TEST_F(MainWindowTest, AWindowWaitingInTheTrayHoldsNoContentsUntilItIsFirstShown) {
    window_ = WindowWaitingInTheTray();
    QSignalSpy made(window_.get(), &CTesselDlg::ContentsMade);
    EXPECT_TRUE(window_->IsTrayReady());
    EXPECT_FALSE(window_->ContentsBuilt());
    // Looks at the child widgets from outside, because reaching for a part, as with Keys(), would
    // itself make the contents.
    EXPECT_TRUE(window_->findChildren<CPngButton*>().isEmpty());
    // The tray's own items need no contents.
    window_->OnCommand(command_id::kTrayAbout);
    EXPECT_FALSE(window_->ContentsBuilt());

    context_.lastDeviceCount = 1;
    Deliver(Msg::Open, kTagOpen);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->ContentsBuilt());
    EXPECT_EQ(made.count(), 1);
    // Made before the show, so that the window shows them.
    EXPECT_TRUE(window_->Button(command_id::kOk).isVisible());
    // What start-up asked for meanwhile: the language.
    EXPECT_EQ(window_->Button(command_id::kMinimize).TooltipText(), QStringLiteral("MAIN_MINIMIZE_PROMPT@2"));
    EXPECT_EQ(window_->Button(command_id::kOk).text(), QStringLiteral("PROFILE_OK@2"));
    window_->hide();
    Deliver(Msg::Open, kTagOpen);
    // Hiding and opening again reuses the contents; they are made once per window.
    EXPECT_EQ(made.count(), 1);
}

TEST_F(MainWindowTest, AKeyboardsStateOrACallerReachingAPartMakesTheContentsWhileHidden) {
    for (int reach = 0; reach < 3; ++reach) {
        // Each pass needs a fresh window, since contents once made would hide whether the next
        // trigger works.
        window_ = WindowWaitingInTheTray();
        QSignalSpy made(window_.get(), &CTesselDlg::ContentsMade);
        if (reach == 0) Deliver(Msg::Prof, kTagProf);
        // Tag 0 is enough here, as this message's first parameter is not examined.
        if (reach == 1) Deliver(Msg::KeyboardRemoved, 0);
        if (reach == 2) window_->Keys();
        EXPECT_TRUE(window_->ContentsBuilt()) << reach;
        EXPECT_EQ(made.count(), 1) << reach;
        // Making the contents must not bring the window up; only an open request does that.
        EXPECT_FALSE(window_->isVisible()) << reach;
        EXPECT_EQ(window_->Button(command_id::kCancel).text(), QStringLiteral("PROFILE_CANCLE@2")) << reach;
    }
}

TEST_F(MainWindowTest, AWindowThatNeverMadeItsContentsStillRunsTheExitSequence) {
    window_ = WindowWaitingInTheTray();
    QSignalSpy exits(window_.get(), &CTesselDlg::ExitFinished);
    Deliver(Msg::Kill, kTagKill);
    EXPECT_EQ(exits.count(), 1);
    // The count is shared with the window from SetUp, which was destroyed when this one replaced
    // it; a total of 1 shows that only the exit sequence released the resources.
    EXPECT_EQ(released_, 1);
    // The exit must skip parts that do not exist instead of making them just to tear them down.
    EXPECT_FALSE(window_->ContentsBuilt());
}

TEST_F(MainWindowTest, HelpOpensTheIndexPageOfTheHelpFolder) {
    window_->OnCommand(command_id::kHelp);
    ASSERT_EQ(opened_.size(), 1u);
    // Compared as a complete file address, built with the same QUrl conversion that the recording
    // lambda uses. No help page is written to the folder, so the request does not depend on the
    // page existing.
    EXPECT_EQ(opened_[0],
              QUrl::fromLocalFile(QString::fromStdString(dir_.File("Help/index.html"))).toString().toStdString());
}

}  // namespace
}  // namespace tessel
