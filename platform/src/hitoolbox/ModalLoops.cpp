// Application-modal loops of the headless toolbox, played from the
// harness's script of user actions.
#include "hitoolbox/ToolboxInternal.h"

#include <stdio.h>

#include <algorithm>
#include <deque>

namespace {

// One scripted step, taken by whichever modal loop reaches it first. When mProc is set, mCommand
// is ignored.
struct ModalAction {
    HarnessModalActionProc mProc;  // NULL: send mCommand to the window
    void* mContext;
    UInt32 mCommand;
};

// Lives on the stack of RunAppModalLoopForWindow while Loops() holds its address, so it has to be
// unlisted before that function returns.
struct ModalLoop {
    WindowRef mWindow;
    bool mQuit;
};

std::deque<ModalAction>& Script()
{
    static std::deque<ModalAction>* script = new std::deque<ModalAction>;
    return *script;
}

std::vector<ModalLoop*>& Loops()
{
    static std::vector<ModalLoop*>* loops = new std::vector<ModalLoop*>;
    return *loops;
}

UInt32 gUnscriptedLoops = 0;

}  // namespace

OSStatus RunAppModalLoopForWindow(WindowRef window)
{
    if (!NUVIsMainThread() || !NUVWindowIsLive(window))
        return paramErr;
    ModalLoop loop = { window, false };
    Loops().push_back(&loop);
    OSStatus result = noErr;
    for (;;) {
        // Pending work runs before the script is consulted, so a timer or event that quits the
        // loop leaves the next action for a later loop.
        NUVFireDueTimers();
        NUVPerformSignalledSources();
        NUVDispatchQueuedEvents();
        if (loop.mQuit)
            break;
        // Tested before mTitle and mTarget are read below, since the work just done may have
        // closed the window.
        if (!NUVWindowIsLive(window)) {
            // Nothing could quit a loop whose window went away.
            result = paramErr;
            break;
        }
        if (Script().empty()) {
            char title[256] = "";
            CFStringGetCString(window->mTitle, title, sizeof(title), kCFStringEncodingUTF8);
            fprintf(stderr, "harness: modal loop for window \"%s\" has no scripted action left; ended\n", title);
            ++gUnscriptedLoops;
            result = eventLoopTimedOutErr;
            break;
        }
        ModalAction action = Script().front();
        // Removed before it runs: the action may start a nested modal loop, which must find the
        // following action at the front.
        Script().pop_front();
        if (action.mProc != NULL)
            action.mProc(window, action.mContext);
        else
            NUVSendCommand(window->mTarget, action.mCommand, kHICommandFromControl);
        // A quit from the action ends the loop at once, without another round of timers and
        // events.
        if (loop.mQuit)
            break;
    }
    std::vector<ModalLoop*>& loops = Loops();
    loops.erase(std::find(loops.begin(), loops.end(), &loop));
    return result;
}

OSStatus QuitAppModalLoopForWindow(WindowRef window)
{
    // The innermost loop for the window ends.
    std::vector<ModalLoop*>& loops = Loops();
    for (auto it = loops.rbegin(); it != loops.rend(); ++it) {
        // A loop already told to quit is passed over, so a second call made before it unwinds
        // reaches the next loop out for the same window.
        if ((*it)->mWindow == window && !(*it)->mQuit) {
            (*it)->mQuit = true;
            return noErr;
        }
    }
    return paramErr;
}

void HarnessScriptModalAction(HarnessModalActionProc action, void* context)
{
    if (action != NULL)
        Script().push_back(ModalAction{ action, context, 0 });
}

void HarnessScriptModalCommand(UInt32 commandID)
{
    Script().push_back(ModalAction{ NULL, NULL, commandID });
}

UInt32 HarnessScriptedModalActionsLeft(void)
{
    return (UInt32)Script().size();
}

UInt32 HarnessUnscriptedModalLoopCount(void)
{
    return gUnscriptedLoops;
}

void HarnessResetModalScript(void)
{
    Script().clear();
    gUnscriptedLoops = 0;
}
