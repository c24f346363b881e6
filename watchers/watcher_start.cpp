/*
 * Builds the one watcher that fits the chosen kind and hands it back with a fallback status. The
 * Hyprland, KWin and GNOME watchers are constructed directly, so here they yield an object; the
 * wlroots and X11 ones connect first and may yield null, leaving their reason in the fallback.
 */
#include "watchers/watcher_start.h"

#include "watchers/gnome_extension_watcher.h"
#include "watchers/hyprland_watcher.h"
#include "watchers/kwin_script_watcher.h"
#include "watchers/wlr_toplevel_watcher.h"
#include "watchers/x11_watcher.h"

namespace tessel {

StartedWatcher StartWatcher(const WatcherChoice& choice, const WatcherSetup& setup) {
    StartedWatcher started;
    started.unavailable.name = WatcherKindName(choice.kind);
    // Connect overwrites this through the pointer; Status() reads it only while watcher is null.
    started.unavailable.problem = WatcherProblem::CannotConnect;
    switch (choice.kind) {
        case WatcherKind::Hyprland:
            started.watcher = std::make_unique<HyprlandWatcher>(HyprlandWatcher::EventSocketPath(), setup.ownAppId);
            break;
        case WatcherKind::Wlroots:
            started.watcher = WlrToplevelWatcher::Connect({}, setup.ownAppId, &started.unavailable.problem);
            break;
        case WatcherKind::KWin: {
            auto watcher = std::make_unique<KWinScriptWatcher>(setup.bus, setup.kwinScript, setup.ownAppId);
            // Taken before the move empties the local pointer; it does not own the watcher and is
            // valid only as long as started.watcher keeps it.
            started.reported = watcher.get();
            started.watcher = std::move(watcher);
            break;
        }
        case WatcherKind::Gnome: {
            auto watcher = std::make_unique<GnomeExtensionWatcher>(setup.bus, setup.ownAppId);
            started.reported = watcher.get();
            started.watcher = std::move(watcher);
            break;
        }
        case WatcherKind::X11:
            started.watcher = X11Watcher::Connect({}, choice.onWayland, &started.unavailable.problem);
            break;
        case WatcherKind::None:
            // With an empty name, Working() is false.
            started.unavailable.name.clear();
            started.unavailable.problem = choice.onWayland ? WatcherProblem::WaylandOnly : WatcherProblem::NoDisplay;
            break;
    }
    return started;
}

}  // namespace tessel
