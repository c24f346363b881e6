// Tells the Tessel keyboard program which window has the focus, so that the keyboard's on-board profile can
// follow the application in use (GNOME Shell 45 and later). The program accepts the reports only while this
// extension is its active watcher; errors (the program not running, another watcher active) are ignored.

import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

const BUS_NAME = 'org.tessel.Tessel1';
const OBJECT_PATH = '/org/tessel/Tessel1';
const INTERFACE = 'org.tessel.Tessel1.Windows';
// The program accepts at most 256 bytes of app id and 1024 of title; in characters of up to four bytes each:
const MAX_APP_ID_CHARACTERS = 64;
const MAX_TITLE_CHARACTERS = 256;
const CALL_TIMEOUT_MS = 1000;

function bounded(text, limit) {
    const value = text ? String(text) : '';
    return value.length > limit ? value.substring(0, limit) : value;
}

export default class TesselFocusExtension extends Extension {
    enable() {
        this._window = null;
        this._titleId = 0;
        this._focusId = global.display.connect('notify::focus-window', () => this._follow());
        this._follow();
    }

    disable() {
        global.display.disconnect(this._focusId);
        this._focusId = 0;
        this._forgetWindow();
    }

    _forgetWindow() {
        if (this._window && this._titleId)
            this._window.disconnect(this._titleId);
        this._window = null;
        this._titleId = 0;
    }

    _follow() {
        this._forgetWindow();
        this._window = global.display.focus_window;
        if (this._window)
            this._titleId = this._window.connect('notify::title', () => this._report());
        this._report();
    }

    _report() {
        const window = this._window;
        const appId = window ? bounded(window.get_wm_class() || window.get_gtk_application_id(),
            MAX_APP_ID_CHARACTERS) : '';
        const title = window ? bounded(window.get_title(), MAX_TITLE_CHARACTERS) : '';
        Gio.DBus.session.call(BUS_NAME, OBJECT_PATH, INTERFACE, 'ReportActiveWindow',
            new GLib.Variant('(ss)', [appId, title]), null, Gio.DBusCallFlags.NO_AUTO_START, CALL_TIMEOUT_MS,
            null, null);
    }
}
