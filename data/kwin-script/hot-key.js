// Runs inside KWin for Quenlow while the program runs: passes it the thought hot key. It
// speaks only to the one bus connection written in below when the program loads it.
const SERVICE = "@SERVICE@";
registerShortcut("sorvanel-quick-thought", "Quenlow: write a thought", "Ctrl+Alt+T", function () {
    callDBus(SERVICE, "/Bridge", "org.sorvanel.KWinBridge", "Report", "hotKey", "{}");
});
