// The browser extension's background script run against a stand-in of the browser's
// extension interface: which tabs a blank request points at about:blank, and which it leaves.
// Usage: node extension_script_test.js PATH/TO/background.js
"use strict";
const assert = require("assert");
const fs = require("fs");
const vm = require("vm");

const source = fs.readFileSync(process.argv[2], "utf8");

function event() {
    const listeners = [];
    return { addListener: (f) => listeners.push(f), fire: (...a) => listeners.forEach((f) => f(...a)) };
}

// One browser window (id 3) whose active tab shows `tab`, and a second (id 4) showing news.
// Each connection to the host gets a port of its own (`ports`, the newest is `port`); the
// script's timers wait in `timers` until a test runs them.
function load(tab) {
    const updates = [];
    const ports = [];
    const newPort = () => {
        const p = { onMessage: event(), onDisconnect: event(), posted: [], postMessage(m) { p.posted.push(m); } };
        ports.push(p);
        return p;
    };
    const port = newPort();
    let connects = 0;
    const timers = [];
    const fakeSetTimeout = (f, ms) => { timers.push({ f, ms, cleared: false }); return timers[timers.length - 1]; };
    const fakeClearTimeout = (t) => { if (t) t.cleared = true; };
    const tabs = [Object.assign({ id: 30, windowId: 3, active: true }, tab),
                  { id: 40, windowId: 4, active: true, url: "https://news.example/" }];
    const chrome = {
        runtime: {
            connectNative: () => (connects++ === 0 ? port : newPort()),
            onStartup: event(), onInstalled: event(),
        },
        tabs: {
            query: async (q) => tabs.filter((t) => t.active === q.active && t.windowId === q.windowId),
            update: async (id, change) => { updates.push({ id, url: change.url }); },
            onUpdated: event(), onActivated: event(), onCreated: event(),
        },
        windows: {
            getAll: async () => [], getLastFocused: async () => ({ id: 3 }),
            onFocusChanged: event(), onCreated: event(),
        },
    };
    const clock = { now: 1000000 };
    const FakeDate = { now: () => clock.now };
    vm.runInNewContext(source, { globalThis: { chrome }, setTimeout: fakeSetTimeout, clearTimeout: fakeClearTimeout,
                                 Date: FakeDate });
    const runTimers = () => {
        for (const t of timers.splice(0))
            if (!t.cleared)
                t.f();
    };
    return { port, ports, updates, tabs, chrome, clock, timers, runTimers };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

async function main() {
    const rows = [
        // [what the tab shows, the address judged, blanked]
        [{ url: "https://blocked.example/a" }, "https://blocked.example/a", true],
        [{ url: "", pendingUrl: "https://blocked.example/a" }, "https://blocked.example/a", true],
        // The user went on to an allowed page before the request arrived.
        [{ url: "https://allowed.example/later" }, "https://blocked.example/a", false],
        [{ url: "about:blank" }, "https://blocked.example/a", false],
    ];
    for (const [tab, judged, blanked] of rows) {
        const { port, updates } = load(tab);
        port.onMessage.fire({ type: "blank", window: 3, url: judged });
        await settle();
        await settle();
        assert.deepStrictEqual(updates, blanked ? [{ id: 30, url: "about:blank" }] : [],
                               `${JSON.stringify(tab)} judged as ${judged}`);
    }

    // A request without the address it judged, or with a window that is no number, blanks nothing.
    for (const message of [{ type: "blank", window: 3 }, { type: "blank", window: "3", url: "https://blocked.example/a" }]) {
        const { port, updates } = load({ url: "https://blocked.example/a" });
        port.onMessage.fire(message);
        await settle();
        await settle();
        assert.deepStrictEqual(updates, [], JSON.stringify(message));
    }
    // A tab already asked to go blank is not asked again for the same address until its page
    // changes (the blank landing, the user moving on) or the hold has passed: a second blank
    // would leave a second blank page in its history.
    const blocked = "https://blocked.example/a";
    const again = [
        // [what happens between two requests for the blocked address, blanks asked of the tab]
        ["nothing yet", () => {}, 1],
        ["the hold passes", (b) => { b.clock.now += 5000; }, 2],
        ["the blank lands and Back returns", (b) => {
            b.chrome.tabs.onUpdated.fire(30, { url: "about:blank" }, { id: 30, url: "about:blank" });
            b.chrome.tabs.onUpdated.fire(30, { url: blocked }, { id: 30, url: blocked });
        }, 2],
        ["the blank is under way", (b) => {
            b.chrome.tabs.onUpdated.fire(30, { url: "about:blank" }, { id: 30, url: blocked, pendingUrl: "about:blank" });
        }, 1],
        ["the blocked page itself commits", (b) => {
            b.chrome.tabs.onUpdated.fire(30, { url: blocked }, { id: 30, url: blocked });
        }, 1],
    ];
    for (const [what, between, asked] of again) {
        const b = load({ url: blocked });
        b.port.onMessage.fire({ type: "blank", window: 3, url: blocked });
        await settle();
        await settle();
        between(b);
        b.port.onMessage.fire({ type: "blank", window: 3, url: blocked });
        await settle();
        await settle();
        assert.strictEqual(b.updates.length, asked, what);
    }

    // A blank the browser refused is asked again at the next request.
    {
        const b = load({ url: blocked });
        let refusals = 1;
        const update = b.chrome.tabs.update;
        b.chrome.tabs.update = async (id, change) => {
            if (refusals-- > 0)
                throw new Error("refused");
            return update(id, change);
        };
        for (let i = 0; i < 2; ++i) {
            b.port.onMessage.fire({ type: "blank", window: 3, url: blocked });
            await settle();
            await settle();
        }
        assert.deepStrictEqual(b.updates, [{ id: 30, url: "about:blank" }], "after a refusal");
    }

    // The program restarted while the browser stays open: the host's port closes, and the
    // extension connects again, after its wait or at once on the next tab change, and blanks
    // what the new connection asks for.
    const reconnect = [
        // [what brings the new connection, whether it waits for the retry]
        ["the retry", (b) => b.runTimers(), true],
        ["a tab change", (b) => b.chrome.tabs.onActivated.fire({ tabId: 30, windowId: 3 }), false],
    ];
    for (const [what, bring, waits] of reconnect) {
        const b = load({ url: blocked });
        await settle();
        b.port.onDisconnect.fire(b.port);
        assert.strictEqual(b.ports.length, 1, `${what}: connected again before the host could start`);
        if (waits)
            assert.ok(b.timers.some((t) => !t.cleared && t.ms > 0), `${what}: no retry waits`);
        bring(b);
        await settle();
        await settle();
        assert.strictEqual(b.ports.length, 2, `${what}: not connected again`);
        const again = b.ports[1];
        assert.ok(again.posted.some((m) => m.type === "tabs"), `${what}: the new connection heard no listing`);
        again.onMessage.fire({ type: "blank", window: 3, url: blocked });
        await settle();
        await settle();
        assert.deepStrictEqual(b.updates, [{ id: 30, url: "about:blank" }], `${what}: blank after reconnecting`);
        // The old port says nothing more; a second close of the new one is retried again.
        again.onDisconnect.fire(again);
        b.runTimers();
        assert.strictEqual(b.ports.length, 3, `${what}: second reconnect`);
    }
    console.log("ok");
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
