/*
 * Checks three kinds of screen plumbing: a registry that hides screens and shows one, a transition
 * cover whose task ends with its animation, and a two-button dialog that answers through a
 * callback. Registered screens write to one shared journal, so the order of hide and show calls
 * can be compared as a list. The transition tests either let a timed controller reach its end
 * event or send that message by hand. The dialog tests wire the dialog before opening it, press
 * its buttons and read the answers its callback stored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/ui/text.h"
#include "game/screens/simple_messaging_system_controller.h"
#include "game/screens/transition_ui_element.h"
#include "game/screens/ui_canvas_manager.h"
#include "tests/game/progression/progression_test_support.h"

namespace progression::testing {
namespace {

// Screens that write "<name>+" when shown and "<name>-" when hidden.
class JournalScreen : public UICanvasElement {
public:
    // Both overrides use this pointer unchecked, so it has to be set before the registry shows or
    // hides the screen. AddScreen sets it before registering.
    std::vector<std::string>* journal = nullptr;
    void Activate() override { journal->push_back(gameObject().GetName() + "+"); }
    void Deactivate() override { journal->push_back(gameObject().GetName() + "-"); }
};
class GameScreen : public JournalScreen {};
class UnlockScreen : public JournalScreen {};
// Derives from GameScreen so that the tests can tell an exact type match from an is-a match: a
// cast to GameScreen would accept it, a comparison of type ids does not.
class SpecialGameScreen : public GameScreen {};

class ScreenRegistryTest : public ProgressionTest {
protected:
    // Appends to the registry's list by hand, so the order of the AddScreen calls is the order in
    // which the journal should show the screens being hidden.
    template <typename T>
    T* AddScreen(const std::string& name) {
        auto* screen = engine::GameObject::Create(name)->AddComponent<T>();
        screen->journal = &journal;
        registry->allCanvases.emplace_back(screen);
        return screen;
    }

    UICanvasManager* registry = engine::GameObject::Create("Screens")->AddComponent<UICanvasManager>();
    std::vector<std::string> journal;
};

TEST_F(ScreenRegistryTest, SetActiveCanvasHidesTheOthersInOrderThenShowsTheExactType) {
    AddScreen<UnlockScreen>("unlock");
    auto* game = AddScreen<GameScreen>("game");
    AddScreen<SpecialGameScreen>("special");

    // "game" is registered second but journalled last, because showing waits until the others are
    // hidden. "special" is hidden too: deriving from the asked type does not exempt it.
    EXPECT_EQ(registry->SetActiveCanvas<GameScreen>(), game);
    EXPECT_EQ(journal, (std::vector<std::string>{"unlock-", "special-", "game+"}));

    journal.clear();
    registry->DeactivateCanvas<GameScreen>();
    EXPECT_EQ(journal, (std::vector<std::string>{"game-"}));
}

TEST_F(ScreenRegistryTest, ASubclassOfTheAskedTypeIsNotFoundButTheOthersAreStillHidden) {
    AddScreen<SpecialGameScreen>("special");
    AddScreen<UnlockScreen>("unlock");

    EXPECT_EQ(registry->GetCanvasOfType<GameScreen>(), nullptr);
    // JournalScreen is a base of both registered screens, so a lookup that accepted subclasses
    // would return one here.
    EXPECT_EQ(registry->GetCanvasOfType<JournalScreen>(), nullptr);
    // Hiding does not depend on finding the target. Asking for an unregistered type therefore
    // leaves no screen shown and returns null.
    EXPECT_EQ(registry->SetActiveCanvas<GameScreen>(), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"special-", "unlock-"}));

    journal.clear();
    registry->DeactivateCanvas<GameScreen>();
    EXPECT_TRUE(journal.empty());
    EXPECT_NE(registry->GetCanvasOfType<SpecialGameScreen>(), nullptr);
}

TEST_F(ScreenRegistryTest, DestroyedScreensAreSkipped) {
    auto* gone = AddScreen<UnlockScreen>("unlock");
    AddScreen<GameScreen>("game");
    engine::Destroy(&gone->gameObject());
    Frames(1, 0.02f);
    // No screen has the type void, so nothing is exempt and every living screen is hidden.
    registry->DeactivateAllCanvas(typeid(void));
    EXPECT_EQ(journal, (std::vector<std::string>{"game-"}));
    // The destroyed screen's entry stays in the list, so two entries remain for one living screen.
    // Code that walks the list has to test each entry before using it.
    EXPECT_EQ(registry->AllCanvases().size(), 2u);
}

TEST_F(ScreenRegistryTest, InstanceFallsBackToARegistryInTheLoadedScenes) {
    EXPECT_EQ(UICanvasManager::Instance(), registry);
    auto* later = engine::GameObject::Create("More screens")->AddComponent<UICanvasManager>();
    EXPECT_EQ(UICanvasManager::Instance(), later) << "a new registry stores itself";

    engine::Destroy(&later->gameObject());
    Frames(1, 0.02f);
    // The stored registry is gone, yet the older one is returned, so the lookup searches the
    // scenes again. Null comes back only after that one is destroyed as well.
    EXPECT_EQ(UICanvasManager::Instance(), registry);
    engine::Destroy(&registry->gameObject());
    Frames(1, 0.02f);
    EXPECT_EQ(UICanvasManager::Instance(), nullptr);
}

class TransitionTest : public ProgressionTest {
protected:
    // A cover animation of 0.5 s started by "Transition", whose end calls back the element.
    static std::shared_ptr<engine::RuntimeAnimatorController> CoverController() {
        auto c = std::make_shared<engine::RuntimeAnimatorController>("Transition");
        c->AddParameter("Transition", engine::AnimatorControllerParameterType::Trigger);
        c->AddState("Idle", 1.f, true);
        // The event sits at 0.5 s, the full length of the state, so the element hears of the end
        // only once the cover has played out.
        c->AddState("Cover", 0.5f).AddEvent(0.5f, "OnTransitionCompleted");
        c->AddAnyStateTransition("Cover").When("Transition", engine::AnimatorConditionMode::If);
        c->AddTransition("Cover", "Idle").ExitTime(1.f);
        return c;
    }

    // The controller decides who ends the transition: CoverController fires the end event by
    // itself, while the tests using ParameterController send the message or destroy the element.
    TransitionUIElement* MakeElement(std::shared_ptr<engine::RuntimeAnimatorController> controller) {
        auto* go = engine::GameObject::Create("Transition");
        auto* element = go->AddComponent<TransitionUIElement>();
        element->anim =
            engine::Ref<engine::Animator>(go->AddComponent<engine::Animator>(std::move(controller)));
        return element;
    }
};

TEST_F(TransitionTest, ActivateCompletesWhenTheAnimationReportsItsEnd) {
    auto* element = MakeElement(CoverController());
    engine::Task<> task = element->Activate();
    EXPECT_TRUE(element->IsTransition);
    EXPECT_FALSE(task.IsDone());
    Frames(10, 0.04f);  // 0.4 s: the cover is still playing
    EXPECT_FALSE(task.IsDone());
    // Brings the total to 15 frames of 0.04 s, or 0.6 s, which is past the event at 0.5 s with
    // some room for the trigger to be picked up.
    Frames(5, 0.04f);
    EXPECT_FALSE(element->IsTransition);
    EXPECT_TRUE(task.IsDone());
    EXPECT_FALSE(task.IsFaulted());
}

TEST_F(TransitionTest, ASecondActivateWhileOnePlaysCompletesAtOnceAndStartsNothing) {
    auto* element = MakeElement(ParameterController({"Transition"}));
    engine::Task<> first = element->Activate();
    // Clears what the first call set. If the second Activate fired the trigger again, GetBool
    // would read true below.
    element->anim->ResetTrigger("Transition");
    engine::Task<> second = element->Activate();
    EXPECT_TRUE(second.IsDone());
    EXPECT_FALSE(element->anim->GetBool("Transition")) << "the trigger is not fired again";
    EXPECT_FALSE(first.IsDone());

    // Plays the part of the animation event. Only this releases the first task; the second one
    // finishing early did not.
    element->gameObject().SendMessage("OnTransitionCompleted");
    Frames(1, 0.02f);
    EXPECT_TRUE(first.IsDone());
}

TEST_F(TransitionTest, AwaitersAreReleasedWhenTheElementIsDestroyed) {
    auto* element = MakeElement(ParameterController({"Transition"}));
    engine::Task<> task = element->Activate();
    // The end event can no longer arrive once the element is gone, so without a release on
    // destruction the awaiting code would hang for good.
    engine::Destroy(&element->gameObject());
    Frames(2, 0.02f);
    EXPECT_TRUE(task.IsDone());
}

TEST_F(TransitionTest, WithoutAnAnimatorTheTransitionIsSkippedAndReported) {
    auto* element = engine::GameObject::Create("Transition")->AddComponent<TransitionUIElement>();
    engine::Task<> task = element->Activate();
    EXPECT_TRUE(task.IsDone());
    EXPECT_FALSE(element->IsTransition);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
}

class DialogTest : public ProgressionTest {
protected:
    DialogTest() {
        auto* go = Dormant("Dialog");
        dialog = go->AddComponent<SimpleMessagingSystemController>();
        dialog->anim = engine::Ref<engine::Animator>(
            go->AddComponent<engine::Animator>(ParameterController({"Deactivate"})));
        for (auto* label : {&dialog->titleText, &dialog->bodyText, &dialog->confirmText, &dialog->cancelText})
            *label = engine::Ref<engine::ui::Text>(
                engine::GameObject::Create("Label")->AddComponent<engine::ui::Text>());
    }

    void Open() {
        dialog->Activate("Title", "Body", "Yes", "No",
                         [this](SimpleMessagingSystemController::ReturnType r) { answers.push_back(r); });
    }

    SimpleMessagingSystemController* dialog = nullptr;
    std::vector<SimpleMessagingSystemController::ReturnType> answers;
};

TEST_F(DialogTest, ActivateShowsTheTextsAndEachButtonAnswersOnce) {
    using R = SimpleMessagingSystemController::ReturnType;
    // Both rounds use the same dialog, so the second also shows that it can be opened again after
    // an earlier answer and exit.
    for (const R expected : {R::Confirm, R::Cancel}) {
        const auto press = [&] {
            if (expected == R::Confirm)
                dialog->OnConfirmButtonPressed();
            else
                dialog->OnCancelButtonPressed();
        };
        answers.clear();
        Open();
        EXPECT_TRUE(dialog->gameObject().ActiveSelf());
        EXPECT_TRUE(dialog->IsActive);
        EXPECT_EQ(dialog->titleText->GetText(), "Title");
        EXPECT_EQ(dialog->bodyText->GetText(), "Body");
        EXPECT_EQ(dialog->confirmText->GetText(), "Yes");
        EXPECT_EQ(dialog->cancelText->GetText(), "No");

        press();
        EXPECT_EQ(answers, std::vector<R>{expected});
        EXPECT_FALSE(dialog->IsActive);
        EXPECT_FALSE(dialog->HasCallback());
        EXPECT_TRUE(dialog->anim->GetBool("Deactivate"));
        press();
        EXPECT_EQ(answers.size(), 1u) << "the callback is dropped once answered";

        EXPECT_TRUE(dialog->gameObject().ActiveSelf()) << "the exit animation is still playing";
        // Stands in for the end of the exit animation. The press alone leaves the object active so
        // that the animation can be seen.
        dialog->gameObject().SendMessage("OnExitAnimationCompleted");
        EXPECT_FALSE(dialog->gameObject().ActiveSelf());
    }
}

TEST_F(DialogTest, ACallbackMayOpenTheDialogAgainWhileItRuns) {
    using R = SimpleMessagingSystemController::ReturnType;
    // The inner Activate stores a new callback while the outer one is still running. A controller
    // that called its stored function in place would overwrite a closure that is in use.
    dialog->Activate("First", "", "", "", [this](R) {
        const std::string captured(200, 'x');  // large enough to live on the heap
        dialog->Activate("Second", "", "", "", [this, captured](R r) { answers.push_back(r); });
    });
    dialog->OnConfirmButtonPressed();
    EXPECT_EQ(dialog->titleText->GetText(), "Second");
    // The press closes the dialog after its callback, as it always does.
    EXPECT_FALSE(dialog->IsActive);
    EXPECT_TRUE(answers.empty());
}

}  // namespace
}  // namespace progression::testing
