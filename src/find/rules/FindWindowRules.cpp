#include "find/rules/FindWindowRules.h"

#include "find/rules/TextReplace.h"

namespace FindWindowRules {

bool replaceEnabled(bool viewEditable)
{
    return viewEditable;
}

bool replaceAllEnabled(bool allowEdit, bool viewEditable)
{
    return allowEdit && viewEditable;
}

bool startFind(const QString &findField, SearchState &state)
{
    if (findField.isEmpty())
        return false;
    state.startSearch = 0;
    state.searchString = findField;
    return true;
}

FindAction find(const QString &text, const QString &findField, SearchState &state)
{
    FindAction action;
    if (!startFind(findField, state))
        return action;
    action.acted = true;
    action.searched = true;
    action.search = searchText(text, findField, state);
    return action;
}

FindAction replace(
    const QString &text, const QString &findField, const QString &replaceField, SearchState &state)
{
    FindAction action;
    if (findField.isEmpty() || replaceField.isEmpty())
        return action;
    action.acted = true;
    action.setsText = true;
    action.newText = replaceFirst(text, findField, replaceField);
    action.searched = true;
    action.search = searchText(action.newText, replaceField, state);
    state.searchString = replaceField;
    return action;
}

bool replaceAllActs(const QString &findField, const QString &replaceField)
{
    return !findField.isEmpty() && !replaceField.isEmpty();
}

FindAction replaceAll(const QString &text, const QString &findField, const QString &replaceField)
{
    FindAction action;
    if (!replaceAllActs(findField, replaceField))
        return action;
    action.acted = true;
    action.setsText = true;
    action.newText = ::replaceAll(text, findField, replaceField);
    return action;
}

} // namespace FindWindowRules
