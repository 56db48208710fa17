// The KWin script run against stand-ins of both KWin scripting interfaces (Plasma 5's
// clients and Plasma 6's windows): what it reports and how it carries out requests.
// Usage: node bridge_script_test.js PATH/TO/bridge.js PATH/TO/hot-key.js
"use strict";
const assert = require("assert");
const fs = require("fs");
const vm = require("vm");

const source = fs.readFileSync(process.argv[2], "utf8").replace("@SERVICE@", ":1.7").replace("@PID@", "20");

function signal() {
    const slots = [];
    return { connect: (f) => slots.push(f), emit: (...a) => slots.forEach((f) => f(...a)) };
}

function makeWindow(plasma6, fields) {
    const w = Object.assign({
        normalWindow: true, dialog: false, specialWindow: false, minimized: false, fullScreen: false,
        keepAbove: false, demandsAttention: false, closed: false,
        minimizedChanged: signal(), captionChanged: signal(), fullScreenChanged: signal(),
        demandsAttentionChanged: signal(),
        closeWindow() { this.closed = true; },
    }, fields);
    if (plasma6) {
        w.output = { name: "Virtual-1" };
        // As KWin 6 hands it over: a list with a length and indices, not a script array.
        w.desktops = { length: 2, 0: { id: "d-1" }, 1: { id: "d-2" } };
    } else {
        w.screen = 0;
        w.desktop = 1;
    }
    return w;
}

function run(plasma6) {
    const calls = [];
    let pendingNext = null;
    const windows = [
        makeWindow(plasma6, { internalId: "{a}", desktopFileName: "org.example.Writer", resourceClass: "writer", pid: 10, caption: "Draft" }),
        makeWindow(plasma6, { internalId: "{b}", desktopFileName: "", resourceClass: "chatter", pid: 11, caption: "Chat" }),
        makeWindow(plasma6, { internalId: "{dock}", normalWindow: false, resourceClass: "panel", pid: 12 }),
    ];
    const workspace = plasma6
        ? { windowList: () => windows, activeWindow: windows[0], windowAdded: signal(), windowRemoved: signal(), windowActivated: signal() }
        : { clientList: () => windows, activeClient: windows[0], clientAdded: signal(), clientRemoved: signal(), clientActivated: signal(),
            clientMinimized: signal(), clientUnminimized: signal() };
    const shortcuts = [];
    const context = {
        workspace,
        JSON,
        callDBus(service, path, iface, method, ...args) {
            assert.strictEqual(service, ":1.7", "the script speaks only to the program's connection");
            assert.strictEqual(path, "/Bridge");
            if (method === "Next") { pendingNext = args[0]; return; }
            calls.push({ method, kind: args[0], payload: JSON.parse(args[1]), answer: args[2] });
        },
        registerShortcut(name, text, keys, f) { shortcuts.push({ name, keys, f }); },
    };
    vm.runInNewContext(source, context);

    const list = calls.find((c) => c.kind === "list");
    assert.ok(list, "the first list is reported");
    assert.deepStrictEqual(list.payload.map((w) => w.id), ["{a}", "{b}"], "docks and panels are left out");
    assert.strictEqual(list.payload[0].appId, "org.example.Writer");
    assert.strictEqual(list.payload[0].active, true);
    assert.strictEqual(list.payload[1].resourceClass, "chatter");
    assert.strictEqual(list.payload[1].pid, 11);
    assert.strictEqual(list.payload[0].output, plasma6 ? "Virtual-1" : "0");
    assert.strictEqual(list.payload[0].desktop, plasma6 ? "d-1,d-2" : "1");

    // Requests arrive as the answer to the script's own call, which it then makes again.
    assert.strictEqual(typeof pendingNext, "function");
    const answer = pendingNext;
    pendingNext = null;
    answer(JSON.stringify([{ op: "minimise", id: "{b}" }, { op: "close", id: "{a}" }, { op: "activate", id: "{gone}" },
                           { op: "shield", id: 5 }, { op: "unknown", id: "{a}" }]));
    assert.strictEqual(windows[1].minimized, true);
    assert.strictEqual(windows[0].closed, true);
    assert.strictEqual(typeof pendingNext, "function", "the script asks again");
    // A malformed answer is dropped and the script keeps asking.
    const again = pendingNext;
    pendingNext = null;
    again("{not json");
    assert.strictEqual(typeof pendingNext, "function");
    pendingNext(JSON.stringify([{ op: "activate", id: "{b}" }]));
    assert.strictEqual(windows[1].minimized, false);
    assert.strictEqual(plasma6 ? workspace.activeWindow : workspace.activeClient, windows[1]);

    // Signals of whichever interface this KWin has.
    const added = makeWindow(plasma6, { internalId: "{c}", desktopFileName: "org.example.New", pid: 13, caption: "New" });
    (plasma6 ? workspace.windowAdded : workspace.clientAdded).emit(added);
    assert.ok(calls.some((c) => c.kind === "added" && c.payload.id === "{c}"));
    added.demandsAttention = true;
    added.demandsAttentionChanged.emit();
    assert.ok(calls.some((c) => c.kind === "requested" && c.payload.id === "{c}"));
    (plasma6 ? workspace.windowActivated : workspace.clientActivated).emit(windows[2]);
    assert.deepStrictEqual(calls[calls.length - 1].payload, { id: "" }, "a dock in front is no application");
    (plasma6 ? workspace.windowRemoved : workspace.clientRemoved).emit(added);
    assert.ok(calls.some((c) => c.kind === "removed" && c.payload.id === "{c}"));

    // A window minimised and brought back from outside the program (the user, another script).
    // Plasma 6 tells it on the window only; Plasma 5 tells it there and on the workspace.
    const minimisedTold = (minimised) => {
        const before = calls.length;
        windows[1].minimized = minimised;
        windows[1].minimizedChanged.emit();
        if (!plasma6) (minimised ? workspace.clientMinimized : workspace.clientUnminimized).emit(windows[1]);
        const told = calls.slice(before).filter((c) => c.kind === "changed" && c.payload.id === "{b}");
        return told.length > 0 && told.every((c) => c.payload.minimised === minimised);
    };
    assert.ok(minimisedTold(true), "a window minimised from outside is told as minimised");
    assert.ok(minimisedTold(false), "a window brought back from outside is told as shown");

    // The program's shields: held above and active while they are up; a window that only
    // claims to be one (another process) is an application window like any other.
    const active = () => (plasma6 ? workspace.activeWindow : workspace.activeClient);
    const setActive = (w) => { if (plasma6) workspace.activeWindow = w; else workspace.activeClient = w; };
    const added2 = (w) => (plasma6 ? workspace.windowAdded : workspace.clientAdded).emit(w);
    const activated = (w) => (plasma6 ? workspace.windowActivated : workspace.clientActivated).emit(w);
    const shield = makeWindow(plasma6, { internalId: "{s}", windowRole: "sorvanel-shield", pid: 20, resourceClass: "sorvanel" });
    const forged = makeWindow(plasma6, { internalId: "{f}", windowRole: "sorvanel-shield", pid: 21, resourceClass: "forger" });
    windows.push(shield, forged);
    const before = calls.length;
    added2(shield);
    assert.ok(shield.keepAbove && shield.fullScreen, "the shield is kept above, full screen");
    assert.ok(shield.skipTaskbar && shield.skipSwitcher, "the shield is not offered in the task list");
    assert.strictEqual(active(), shield, "the shield takes the keyboard");
    assert.strictEqual(calls.length, before, "the shield is not reported as an application window");
    added2(forged);
    assert.ok(!forged.keepAbove && !forged.fullScreen);
    assert.ok(calls.some((c) => c.kind === "added" && c.payload.id === "{f}"));
    const reported = calls.length;
    setActive(windows[0]);
    activated(windows[0]);
    // KWin's own activation is let finish; the shield comes back once the program answers.
    assert.strictEqual(calls.length, reported + 1);
    const back = calls.pop();
    assert.strictEqual(back.kind, "shieldBack", "nothing is reported while the shield is up");
    assert.strictEqual(active(), windows[0]);
    back.answer();
    assert.strictEqual(active(), shield, "a window brought forward under a shield gives the keyboard back");
    (plasma6 ? workspace.windowRemoved : workspace.clientRemoved).emit(shield);
    activated(windows[0]);
    assert.strictEqual(calls[calls.length - 1].kind, "activated", "once the shield is gone activations are told again");
    assert.strictEqual(calls[calls.length - 1].payload.id, "{a}");

    // On Qt's Wayland platform the shield has no role: the program's window is known by its
    // caption, another process's window with that caption is not.
    const waylandShield = makeWindow(plasma6, { internalId: "{w}", caption: "sorvanel-shield — Quenlow", pid: 20 });
    const waylandForged = makeWindow(plasma6, { internalId: "{g}", caption: "sorvanel-shield", pid: 21 });
    windows.push(waylandShield, waylandForged);
    added2(waylandShield);
    assert.ok(waylandShield.keepAbove && waylandShield.fullScreen, "the Wayland shield is kept above, full screen");
    assert.strictEqual(active(), waylandShield, "the Wayland shield takes the keyboard");
    added2(waylandForged);
    assert.ok(!waylandForged.keepAbove && !waylandForged.fullScreen);
    (plasma6 ? workspace.windowRemoved : workspace.clientRemoved).emit(waylandShield);

    assert.strictEqual(shortcuts.length, 0, "the hot key is the other script's, held while the program runs");
}

// The hot-key script: the shortcut, told to the program's connection only.
function runHotKey() {
    const calls = [];
    const shortcuts = [];
    const hotKeySource = fs.readFileSync(process.argv[3], "utf8").replace("@SERVICE@", ":1.7");
    vm.runInNewContext(hotKeySource, {
        JSON,
        callDBus(service, path, iface, method, ...args) { calls.push({ service, path, iface, method, args }); },
        registerShortcut(name, text, keys, f) { shortcuts.push({ name, keys, f }); },
    });
    assert.strictEqual(shortcuts.length, 1);
    assert.strictEqual(shortcuts[0].keys, "Ctrl+Alt+T");
    assert.strictEqual(calls.length, 0, "nothing is told before the key is pressed");
    shortcuts[0].f();
    assert.deepStrictEqual(calls, [{ service: ":1.7", path: "/Bridge", iface: "org.sorvanel.KWinBridge", method: "Report",
                                     args: ["hotKey", "{}"] }]);
}

run(false);
run(true);
runHotKey();
console.log("bridge script: Plasma 5 and Plasma 6 interfaces pass");
