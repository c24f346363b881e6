// Loaded into KWin by the Tessel keyboard program while it runs: tells the program which window is active, so
// that the keyboard's profile can follow it. Plasma 6 names the signal windowActivated and the window
// activeWindow; Plasma 5 names them clientActivated and activeClient. A title change of the active window is
// reported too, since rules may match on the title.

var tesselBusName = "org.tessel.Tessel1";
var tesselObjectPath = "/org/tessel/Tessel1";
var tesselInterface = "org.tessel.Tessel1.Windows";
// The program accepts at most 256 bytes of app id and 1024 of title; in characters of up to four bytes each:
var tesselMaxAppIdCharacters = 64;
var tesselMaxTitleCharacters = 256;

var tesselActive = null;

function tesselText(value, limit) {
    var text = value === undefined || value === null ? "" : String(value);
    return text.length > limit ? text.substring(0, limit) : text;
}

function tesselReport() {
    var appId = tesselActive ? tesselText(tesselActive.resourceClass, tesselMaxAppIdCharacters) : "";
    var title = tesselActive ? tesselText(tesselActive.caption, tesselMaxTitleCharacters) : "";
    callDBus(tesselBusName, tesselObjectPath, tesselInterface, "ReportActiveWindow", appId, title);
}

function tesselActivated(window) {
    if (tesselActive && tesselActive.captionChanged) tesselActive.captionChanged.disconnect(tesselReport);
    tesselActive = window ? window : null;
    if (tesselActive && tesselActive.captionChanged) tesselActive.captionChanged.connect(tesselReport);
    tesselReport();
}

if (workspace.windowActivated !== undefined) {
    workspace.windowActivated.connect(tesselActivated);
    tesselActivated(workspace.activeWindow);
} else {
    workspace.clientActivated.connect(tesselActivated);
    tesselActivated(workspace.activeClient);
}
