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
function load(tab) {
    const updates = [];
    const port = { onMessage: event(), onDisconnect: event(), postMessage() {} };
    const tabs = [Object.assign({ id: 30, windowId: 3, active: true }, tab),
                  { id: 40, windowId: 4, active: true, url: "https://news.example/" }];
    const chrome = {
        runtime: { connectNative: () => port, onStartup: event(), onInstalled: event() },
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
    vm.runInNewContext(source, { globalThis: { chrome }, setTimeout, clearTimeout, Date: FakeDate });
    return { port, updates, tabs, chrome, clock };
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
    console.log("ok");
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
