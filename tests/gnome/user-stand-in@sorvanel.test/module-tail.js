
export default class UserStandIn extends Extension {
    enable() {
        this._standIn = new StandIn();
        this._standIn.enable();
    }

    disable() {
        this._standIn.disable();
        this._standIn = null;
    }
}
