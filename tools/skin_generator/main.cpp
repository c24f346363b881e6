// Renders every picture of the skin from the layout files.
//
//   tessel_skin_generator <layout folder> <output folder> <version text>
//   tessel_skin_generator --preview <layout folder> <skin folder> <language file> <output folder>
//
// The layout folder holds Main.ini, Composite.ini, Profile.ini, UpdateDlg.ini, Rules.ini and RuleEditor.ini; the pictures they and the
// program name are written into the output folder. Exit code 0 on success, 1 on any failure.
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

#include "tools/skin_generator/dialog_skins.h"
#include "tools/skin_generator/icons.h"
#include "tools/skin_generator/lighting_pictures.h"
#include "tools/skin_generator/main_window_skin.h"
#include "tools/skin_generator/preview.h"
#include "tools/skin_generator/skin_layout.h"

namespace {

bool Load(const QString& folder, const char* name, tessel::skingen::WindowLayout& layout) {
    layout = tessel::skingen::LoadWindowLayout((folder + "/" + name).toStdString());
    if (!layout.ok) std::fprintf(stderr, "skin generator: %s is missing or has no size or picture names\n", name);
    return layout.ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen platform: drawing text needs a GUI application but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 6 && QString(argv[1]) == "--preview") {
        // Screenshots for the documentation, composed from an already generated skin.
        const QString out = QString::fromLocal8Bit(argv[5]);
        if (!QDir().mkpath(out) ||
            !tessel::skingen::WritePreviews(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                            QString::fromLocal8Bit(argv[4]), out)) {
            std::fprintf(stderr, "skin generator: the previews could not be written\n");
            return 1;
        }
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <layout folder> <output folder> <version>\n", argv[0]);
        return 1;
    }
    const QString layouts = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString version = QString::fromLocal8Bit(argv[3]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "skin generator: cannot create %s\n", argv[2]);
        return 1;
    }
    using namespace tessel::skingen;
    WindowLayout main, composite, profile, update, rules, ruleEditor;
    if (!Load(layouts, "Main.ini", main) || !Load(layouts, "Composite.ini", composite) ||
        !Load(layouts, "Profile.ini", profile) || !Load(layouts, "UpdateDlg.ini", update) ||
        !Load(layouts, "Rules.ini", rules) || !Load(layouts, "RuleEditor.ini", ruleEditor))
        return 1;
    bool ok = WriteMainWindowPictures(main, out, version);
    ok &= WriteLightingPictures(main, out);
    ok &= WriteCompositePictures(composite, out);
    ok &= WriteProfilePictures(profile, out);
    ok &= WriteUpdatePictures(update, out);
    ok &= WriteRulesPictures(rules, out);
    ok &= WriteRuleEditorPictures(ruleEditor, out);
    ok &= WriteIcons(out);
    if (!ok) {
        std::fprintf(stderr, "skin generator: a picture could not be written (is the JPEG image plugin installed?)\n");
        return 1;
    }
    return 0;
}
