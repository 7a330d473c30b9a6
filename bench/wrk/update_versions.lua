-- wrk: update checks of several games and versions in turn, each as a game asks it (every
-- character of the version percent-encoded): an old version (update), the latest (no update), a
-- version the catalogue does not name (older.txt), and the second game set's.
local paths = {
    "/update?s=701&g=70&v=%31%2E%30&pid=1",
    "/update?s=701&g=70&v=%31%2E%31&pid=1",
    "/update?s=701&g=70&v=%30%2E%39&pid=1",
    "/update?s=201&g=20&v=%33%2E%31&pid=1",
    "/update?s=201&g=20&v=%33%2E%32&pid=1",
}
local next = 0

request = function()
    next = next % #paths + 1
    return wrk.format("GET", paths[next])
end
