
function init() {
    return new StandIn();
}
