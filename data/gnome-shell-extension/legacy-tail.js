
class Extension {
    enable() {
        this._shell = new SorvanelShell();
        this._shell.enable();
    }

    disable() {
        this._shell.disable();
        this._shell = null;
    }
}

function init() {
    return new Extension();
}
