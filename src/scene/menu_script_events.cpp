// Script functions that bind actions to events: catchEvent chooses the
// event (and the object a later ACTION_STORE names), loadAction binds an
// action to it.
#include "scene/menu_script_run.h"
#include "scene/menu_words.h"
#include "scene/script_args.h"

void scriptCatchEvent(MenuScriptRun &run, ScriptArgs &args) {
  const char *word = args.text();
  const char *name = args.text();
  int choice = args.integer();
  int code = eventWord(word);
  // One search of the animations or of the nodes.
  run.chargeSearch(run.scene->animationList().size() + run.scene->nodeList().size());
  if (code == EVENT_BEGIN || code == EVENT_RESTART) {
    run.currentEvent = Event{0, code, 0};
    return;
  }
  if (code == EVENT_ANIM_BEGIN || code == EVENT_ANIM_END) {
    if (Animation *animation = run.scene->findAnimationByName(name)) {
      run.currentEvent = Event{animation->id, code, 0};
      run.caughtId = animation->id;
    }
    return;
  }
  // The name is looked up before the word is examined: an unknown word
  // whose name names a node still makes that node the caught object.
  Node *node = run.scene->findNodeByName(name);
  if (!node)
    return;
  run.caughtId = node->id;
  if (code == EVENT_CHANGOPT) {
    if (choice < 0) {
      run.report(ScriptMessage::CHOICE_INDEX, "choice index %d of \"%s\" is below 0: refused", choice,
                 node->name);
      return;
    }
    run.currentEvent = Event{node->id, code, choice};
  } else if (code >= EVENT_STATE_NORMAL && code <= EVENT_STATE_FOCUS) {
    run.currentEvent = Event{node->id, code, 0};
  }
}

// The binding's target and value for an action word, or false when the
// binding is not made (unknown word, target or state word).
static bool bindingFor(MenuScriptRun &run, int action, const char *target, ScriptArgs &args, int &targetId,
                       int &value) {
  value = 0;
  if (action == ACTION_ANIM) {
    Animation *animation = run.scene->findAnimationByName(target);
    value = args.integer();  // the playing group
    if (!animation)
      return false;
    targetId = animation->id;
    return true;
  }
  if (action == ACTION_STORE) {
    targetId = run.caughtId;  // the target name is read and not used
    return true;
  }
  Node *node = run.scene->findNodeByName(target);
  if (action == ACTION_CHGSTATE) {
    value = stateWord(args.text());
    if (value < 0)
      return false;
  }
  if (!node)
    return false;
  targetId = node->id;
  return true;
}

void scriptLoadAction(MenuScriptRun &run, ScriptArgs &args) {
  int action = actionWord(args.text());
  const char *target = args.text();
  if (action < 0)
    return;
  int targetId = 0, value = 0;
  // One search of the animations or of the nodes, and the insertion that
  // moves the bindings after the new one along.
  run.chargeSearch(run.scene->animationList().size() + run.scene->nodeList().size() +
                   run.scene->bindingList().size() / 8);
  if (!bindingFor(run, action, target, args, targetId, value))
    return;
  if (static_cast<int>(run.scene->bindingList().size()) >= run.limits.bindings) {
    run.report(ScriptMessage::BINDING_LIMIT, "more than %d bindings, one for \"%s\" not added",
               run.limits.bindings, target);
    return;
  }
  run.scene->addBinding(run.currentEvent, action, targetId, value);
}
