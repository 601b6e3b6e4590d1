import { test } from "node:test";
import assert from "node:assert/strict";
import { startPlan, sidebarFolderOf, RECOVERY_HASH, RECOVERY_MESSAGE } from "../../ui/src/core/start.js";
import { mergeState } from "../../ui/src/core/state.js";

const stored = mergeState({ tabs: ["/s/one.md", "/s/two.md"], active: 1, folder: "/s" });

test("a normal start opens the command line's files and folder, else the stored ones", () => {
  const cases = [
    // args, want [fromArgs, files, folder]
    [{ files: ["/a.md", "", 3, "/b.md"], folder: "/f" }, [true, ["/a.md", "/b.md"], "/f"]],
    [{ files: [], folder: "/f" }, [false, ["/s/one.md", "/s/two.md"], "/f"]],
    [{ files: ["/a.md"] }, [true, ["/a.md"], "/s"]],
    [null, [false, ["/s/one.md", "/s/two.md"], "/s"]],
    ["garbage", [false, ["/s/one.md", "/s/two.md"], "/s"]],
    [{ files: "/a.md", folder: 7 }, [false, ["/s/one.md", "/s/two.md"], "/s"]],
  ];
  for (const [args, [fromArgs, files, folder]] of cases) {
    const plan = startPlan(args, stored, "");
    assert.deepEqual([plan.recovery, plan.fromArgs, plan.files, plan.folder], [false, fromArgs, files, folder], JSON.stringify(args));
    assert.equal(plan.active, 1);
  }
});

test("a recovery start ignores the command line's files and folder and restores the stored ones", () => {
  const args = { files: ["/a.md"], folder: "/f", types: true };
  const plan = startPlan(args, stored, RECOVERY_HASH);
  assert.deepEqual(plan, { recovery: true, fromArgs: false, files: ["/s/one.md", "/s/two.md"], folder: "/s", types: true, active: 1 });
  assert.equal(startPlan(args, mergeState({}), "#crashed").folder, "");
  for (const hash of ["", "#", "#crashed2", "#Crashed"]) assert.equal(startPlan(args, stored, hash).recovery, false, hash);
  assert.equal(RECOVERY_MESSAGE, "The page stopped unexpectedly and was reloaded.");
});

test("the folder listed early on a start without one is the last opened document's", () => {
  const cases = [
    [["/a/one.md", "/b/two.md"], "/b"],
    [["/top.md"], "/"],
    [["C:\\docs\\x.md"], "C:\\docs"],
    [[], ""],
    [null, ""],
    [["/a/one.md", 7], ""],
  ];
  for (const [files, want] of cases) assert.equal(sidebarFolderOf(files), want, JSON.stringify(files));
});
