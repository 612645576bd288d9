#pragma once

class QWidget;

namespace rigwell {

struct Stores;

// The animation list's commands as the user runs them, shared by the
// timeline's selector and the Animation menu. Each asks for a name where it
// needs one, in a dialog over `parent`, asking again while the name is empty
// or taken; cancelling changes nothing. Each change is one undo step.
void askNewAnimation(Stores& stores, QWidget* parent);
void askDuplicateAnimation(Stores& stores, QWidget* parent);
void askRenameAnimation(Stores& stores, QWidget* parent);
// The last animation left is kept.
void deleteCurrentAnimation(Stores& stores);

}  // namespace rigwell
