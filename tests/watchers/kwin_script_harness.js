// Runs the program's KWin script in a stand-in of KWin's scripting world (node's vm) and checks what it sends
// over callDBus, under Plasma 6 (windowActivated, activeWindow) and Plasma 5 (clientActivated, activeClient).
// Usage: node kwin_script_harness.js SCRIPT. Prints one line per fault and exits 1 on any.
'use strict';
const fs = require('fs');
const vm = require('vm');

const source = fs.readFileSync(process.argv[2], 'utf8');
let faults = 0;
function check(condition, what) {
    if (!condition) {
        console.log('FAULT: ' + what);
        faults++;
    }
}

// A KWin signal: connect, disconnect, and emit for the test.
function signal() {
    const slots = [];
    return {
        connect: (slot) => slots.push(slot),
        disconnect: (slot) => { const i = slots.indexOf(slot); if (i >= 0) slots.splice(i, 1); },
        emit: (...args) => slots.slice().forEach((slot) => slot(...args)),
        count: () => slots.length,
    };
}

function window(resourceClass, caption) {
    return {resourceClass, caption, captionChanged: signal()};
}

function run(plasma6) {
    const calls = [];
    const editor = window('org.kde.kate', 'notes.txt — Kate');
    const workspace = plasma6
        ? {windowActivated: signal(), activeWindow: editor}
        : {clientActivated: signal(), activeClient: editor};
    const activated = plasma6 ? workspace.windowActivated : workspace.clientActivated;
    const context = {workspace, callDBus: (...args) => calls.push(args)};
    vm.runInNewContext(source, context, {filename: 'tessel-focus.js'});
    const name = plasma6 ? 'Plasma 6' : 'Plasma 5';

    const target = ['org.tessel.Tessel1', '/org/tessel/Tessel1', 'org.tessel.Tessel1.Windows', 'ReportActiveWindow'];
    const reported = () => calls.map((call) => call.slice(4).join('|'));
    check(calls.length === 1 && JSON.stringify(calls[0].slice(0, 4)) === JSON.stringify(target),
          name + ': the window active at load is reported to the program: ' + JSON.stringify(calls));
    check(activated.count() === 1, name + ': the script follows the activation signal');

    const game = window('steam_app_570', 'Dota 2');
    activated.emit(game);
    editor.captionChanged.emit();  // no longer active: not reported
    game.caption = 'Dota 2 - loading';
    game.captionChanged.emit();
    activated.emit(null);  // the desktop itself
    const longTitle = window('x'.repeat(300), 'y'.repeat(2000));
    activated.emit(longTitle);
    check(JSON.stringify(reported()) === JSON.stringify([
        'org.kde.kate|notes.txt — Kate', 'steam_app_570|Dota 2', 'steam_app_570|Dota 2 - loading', '|',
        'x'.repeat(64) + '|' + 'y'.repeat(256)]),
          name + ': reports follow activation and title changes, bounded: ' + JSON.stringify(reported()));
    check(editor.captionChanged.count() === 0 && game.captionChanged.count() === 0,
          name + ': only the active window\'s title is followed');
}

run(true);
run(false);
if (faults === 0) console.log('ok');
process.exit(faults === 0 ? 0 : 1);
