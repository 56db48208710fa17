// Quenlow's browser link. Reports each window's active tab to Quenlow through its
// native-messaging host, when asked and whenever a tab changes, and points a window's
// active tab at about:blank when Quenlow says so. It does nothing else.
"use strict";

const api = globalThis.browser ?? globalThis.chrome;
const hostName = "org.sorvanel.browser_link";
// A host that could not start is tried again after this long, and at the next tab change.
const retryMilliseconds = 10000;

let port = null;
let retry = null;

async function listing() {
  const windows = await api.windows.getAll({ populate: true, windowTypes: ["normal"] });
  let front = null;
  try {
    front = (await api.windows.getLastFocused({ windowTypes: ["normal"] })).id;
  } catch (e) {
    front = null;
  }
  const out = [];
  for (const w of windows) {
    const tab = (w.tabs || []).find((t) => t.active);
    if (!tab || typeof w.id !== "number")
      continue;
    out.push({ id: w.id, url: tab.url || tab.pendingUrl || "", front: w.id === front });
  }
  return out;
}

async function report(request) {
  if (!port)
    return;
  const message = { type: "tabs", windows: await listing() };
  if (typeof request === "number")
    message.request = request;
  try {
    port.postMessage(message);
  } catch (e) {
    // The port closed meanwhile; its disconnect handler reconnects.
  }
}

// A tab asked to go blank still shows the blocked address until the blank page lands, and
// Quenlow, judging that address again meanwhile, asks again; a second blank would only add
// another blank page to the tab's history, which Back then lands on. So a tab already asked
// for an address is asked again only once its page has changed, or after this long.
const blankHoldMilliseconds = 5000;
const blanking = new Map();

// Only a tab that still shows the address Quenlow judged: one the user has meanwhile taken
// elsewhere keeps its new page.
async function blank(windowId, url) {
  const now = Date.now();
  for (const [id, held] of blanking)
    if (now - held.at >= blankHoldMilliseconds)
      blanking.delete(id);
  const tabs = await api.tabs.query({ active: true, windowId: windowId });
  for (const tab of tabs) {
    if (tab.url !== url && tab.pendingUrl !== url)
      continue;
    const held = blanking.get(tab.id);
    if (held && held.url === url)
      continue;
    blanking.set(tab.id, { url: url, at: now });
    try {
      await api.tabs.update(tab.id, { url: "about:blank" });
    } catch (e) {
      blanking.delete(tab.id);
    }
  }
}

function onMessage(message) {
  if (!message || typeof message !== "object")
    return;
  if (message.type === "list" && Number.isInteger(message.request))
    report(message.request).catch(() => {});
  else if (message.type === "blank" && Number.isInteger(message.window) && typeof message.url === "string")
    blank(message.window, message.url).catch(() => {});
}

function connect() {
  if (port)
    return;
  if (retry !== null) {
    clearTimeout(retry);
    retry = null;
  }
  try {
    port = api.runtime.connectNative(hostName);
  } catch (e) {
    port = null;
    retry = setTimeout(connect, retryMilliseconds);
    return;
  }
  port.onMessage.addListener(onMessage);
  port.onDisconnect.addListener(() => {
    port = null;
    retry = setTimeout(connect, retryMilliseconds);
  });
  report(undefined).catch(() => {});
}

function changed() {
  if (!port) {
    connect();
    return;
  }
  report(undefined).catch(() => {});
}

api.tabs.onUpdated.addListener((tabId, change, tab) => {
  if (change.url === undefined)
    return;
  // The page changed once the tab's committed address is another: a blank only under way
  // still shows the old one.
  const held = blanking.get(tabId);
  if (held && tab && tab.url !== held.url)
    blanking.delete(tabId);
  changed();
});
api.tabs.onActivated.addListener(changed);
api.tabs.onCreated.addListener(changed);
api.windows.onFocusChanged.addListener(changed);
api.windows.onCreated.addListener(changed);
api.runtime.onStartup.addListener(connect);
api.runtime.onInstalled.addListener(connect);
connect();
