// Runs inside KWin for Quenlow while a session runs: tells the program about the other
// programs' windows and carries out its requests. It speaks only to the one bus connection
// written in below when the program loads it, and takes requests only as answers to its own
// calls to it.
const SERVICE = "@SERVICE@";
// The program's process, whose shields this script holds up.
const PROGRAM_PID = Number("@PID@");
const SHIELD_ROLE = "sorvanel-shield";
const PATH = "/Bridge";
const IFACE = "org.sorvanel.KWinBridge";

// Plasma 6 speaks of windows where Plasma 5 spoke of clients: use what this KWin offers.
const windowsApi = typeof workspace.windowList === "function";
function allWindows() { return windowsApi ? workspace.windowList() : workspace.clientList(); }
function activeWindow() { return windowsApi ? workspace.activeWindow : workspace.activeClient; }
function makeActive(w) { if (windowsApi) workspace.activeWindow = w; else workspace.activeClient = w; }
function signalOf(plasma6, plasma5) { return workspace[windowsApi ? plasma6 : plasma5]; }

function idOf(w) { return String(w.internalId); }
// Only windows a user switches to: no desktop, dock, panel or notification.
function isAppWindow(w) { return !!w && (w.normalWindow || w.dialog) && !w.specialWindow; }
function describe(w) {
    let desktop = "";
    // Plasma 6 hands the desktops over as a list that is not a script array: read it by index.
    if (w.desktops && typeof w.desktops.length === "number") {
        const ids = [];
        for (let i = 0; i < w.desktops.length; ++i) ids.push(String(w.desktops[i].id));
        desktop = ids.join(",");
    } else if (w.desktop !== undefined) desktop = String(w.desktop);
    let output = "";
    if (w.output && w.output.name !== undefined) output = String(w.output.name);
    else if (w.screen !== undefined) output = String(w.screen);
    return {
        id: idOf(w),
        appId: String(w.desktopFileName || ""),
        resourceClass: String(w.resourceClass || ""),
        pid: Number(w.pid) || 0,
        caption: String(w.caption || ""),
        desktop: desktop,
        output: output,
        minimised: !!w.minimized,
        active: activeWindow() === w,
        fullscreen: !!w.fullScreen
    };
}
// KWin gives the keyboard only to the active window, and stacks an active full-screen window
// above the others: each of the program's shields is made both, and made active again
// whenever another window comes forward while one is up.
const shields = {};
// Known by its role, or, for a native Wayland window, which has no role, by its caption.
function isShield(w) {
    if (!w || Number(w.pid) !== PROGRAM_PID) return false;
    return String(w.windowRole || "") === SHIELD_ROLE || String(w.caption || "").startsWith(SHIELD_ROLE);
}
function anyShield() {
    for (const id in shields) return shields[id];
    return null;
}
function holdShield(w) {
    shields[idOf(w)] = w;
    w.skipTaskbar = true;
    w.skipSwitcher = true;
    w.skipPager = true;
    w.keepAbove = true;
    w.fullScreen = true;
    makeActive(w);
}

function report(kind, payload) { callDBus(SERVICE, PATH, IFACE, "Report", kind, JSON.stringify(payload)); }

const watched = {};
function watch(w) {
    if (!isAppWindow(w) || watched[idOf(w)]) return;
    watched[idOf(w)] = true;
    const changed = function () { report("changed", describe(w)); };
    if (w.minimizedChanged) w.minimizedChanged.connect(changed);
    if (w.captionChanged) w.captionChanged.connect(changed);
    if (w.fullScreenChanged) w.fullScreenChanged.connect(changed);
    // A program that asks for the front and is held back by focus stealing prevention.
    if (w.demandsAttentionChanged)
        w.demandsAttentionChanged.connect(function () { if (w.demandsAttention) report("requested", describe(w)); });
}

function findWindow(id) {
    const list = allWindows();
    for (let i = 0; i < list.length; ++i)
        if (idOf(list[i]) === id) return list[i];
    return null;
}
function carryOut(requests) {
    if (!Array.isArray(requests)) return;
    for (let i = 0; i < requests.length; ++i) {
        const r = requests[i];
        const w = r && typeof r.id === "string" ? findWindow(r.id) : null;
        if (!w) continue;
        switch (r.op) {
        case "minimise": w.minimized = true; break;
        case "unminimise": w.minimized = false; break;
        case "activate": w.minimized = false; makeActive(w); break;
        case "close": w.closeWindow(); break;
        default: break;
        }
    }
}
// The program answers each call with the requests it has, holding the answer until it has
// one: so the script follows without a timer of its own.
function nextRequests() {
    callDBus(SERVICE, PATH, IFACE, "Next", function (text) {
        try { carryOut(JSON.parse(text)); } catch (e) { }
        nextRequests();
    });
}

const list = allWindows();
for (let i = 0; i < list.length; ++i) {
    if (isShield(list[i])) holdShield(list[i]);
    else watch(list[i]);
}
report("list", list.filter(function (w) { return isAppWindow(w) && !isShield(w); }).map(describe));
signalOf("windowAdded", "clientAdded").connect(function (w) {
    if (isShield(w)) {
        holdShield(w);
        return;
    }
    if (!isAppWindow(w)) return;
    watch(w);
    report("added", describe(w));
});
signalOf("windowRemoved", "clientRemoved").connect(function (w) {
    if (shields[idOf(w)]) {
        delete shields[idOf(w)];
        return;
    }
    delete watched[idOf(w)];
    report("removed", { id: idOf(w) });
});
signalOf("windowActivated", "clientActivated").connect(function (w) {
    if (isShield(w)) return;
    if (anyShield()) {
        // Not from inside KWin's own activation, which would undo it: after a call to the
        // program and back, the script's only way to wait here.
        callDBus(SERVICE, PATH, IFACE, "Report", "shieldBack", "{}", function () {
            const shield = anyShield();
            if (!shield || activeWindow() === shield) return;
            shield.minimized = true;
            shield.minimized = false;
            makeActive(shield);
        });
        return;
    }
    report("activated", isAppWindow(w) ? describe(w) : { id: "" });
});
if (!windowsApi) {
    if (workspace.clientMinimized) workspace.clientMinimized.connect(function (w) { if (isAppWindow(w)) report("changed", describe(w)); });
    if (workspace.clientUnminimized) workspace.clientUnminimized.connect(function (w) { if (isAppWindow(w)) report("changed", describe(w)); });
}
nextRequests();
