// The built-in quotes in English. Position i of a set holds the same thought in every
// language; the deck stores positions, so the order and the counts never change.

#include "core/quote_texts.h"

#include <iterator>

namespace {

// One quote a line, however long.
// clang-format off
constexpr QStringView urgeTexts[] = {
    u"This urge comes and goes; you don't have to follow it.",
    u"Notice the pull, name it, and let it pass.",
    u"Take one slow breath before you decide anything.",
    u"The wish is real, but it isn't an order.",
    u"Not never, just not now. It can wait for your break.",
    u"What's the smallest next step on your task? Take only that.",
    u"Urges rise like waves and fall again; let this one fall.",
    u"Write the thought down; it won't get lost.",
    u"You can want something and still not do it right now.",
    u"Breathe out slowly; the pull gets softer with every breath.",
    u"Your break will come; this can wait until then.",
    u"Stay with the feeling for a moment; it changes on its own.",
    u"Just one more line, one more sentence, one more step.",
    u"The pull is strong, but it passes quickly.",
    u"Nothing is lost if you look at it later.",
    u"Let your shoulders drop, unclench your jaw, and come back.",
    u"You don't have to fight the urge; just don't feed it.",
    u"This is exactly the moment the lock was made for.",
    u"Curiosity can wait; your work is here now.",
    u"Ask yourself what you were about to do, and do that.",
    u"Give it a few breaths; then see whether it's still there.",
    u"Every time you come back, coming back gets easier.",
    u"You noticed the pull; that's already half the work.",
    u"Make the task smaller until starting feels easy.",
    u"The world outside can manage without you for a little while.",
    u"Feel your feet on the floor and come back to your work.",
    u"Watch the urge like a passing cloud; there's no need to chase it.",
    u"Returning is a skill, and you're practicing it right now.",
    u"Tell the urge kindly: “Later, not now.”",
    u"Look back at what you were doing a minute ago.",
    u"What are you hoping to find out there? Maybe it's just rest.",
    u"Think of how good it will feel to finish; it's closer than it seems.",
    u"You're allowed to feel restless and still stay.",
    u"You set this lock yourself; your calmer self was thinking of this moment.",
    u"Trust the plan you made with a clear head.",
    u"This urge is a guest, not the one in charge.",
    u"Let the urge be there, and let your hands stay with the work.",
    u"Your task is right where you left it; pick it up again.",
    u"Note what you wanted to look up; look it up on your break.",
    u"One breath in, one breath out; now the next small step.",
    u"Boredom often sits right before focus; stay a little longer.",
    u"You don't need to be perfect, only to come back.",
    u"Even a short pause before acting is a win.",
    u"Count three slow breaths, then look at your task again.",
    u"When you started, what did you wish for this moment?",
    u"Let this moment be ordinary; nothing needs to happen.",
    u"The urge is strongest right before it fades.",
    u"Rest your hands on the keyboard until the pull loosens.",
    u"Your attention is yours; give it to what you chose.",
    u"Put the thought in a note and let your mind go quiet.",
    u"Come back gently; there's no need to scold yourself.",
    u"Choose the easiest part of your task and start there.",
    u"Just for the next few minutes, stay with this one thing.",
    u"The page you wanted to open isn't going anywhere.",
    u"Sit back, breathe, and notice what you're actually feeling.",
    u"You made a promise to yourself; this is a good time to keep it.",
    u"A quick look rarely stays quick; let it wait.",
    u"You don't need a big effort now, just a small return.",
    u"Remember why this session matters to you.",
    u"A restless mind settles when you give it one clear task.",
    u"Drink some water, take a breath, and begin again.",
    u"You can decide later; right now, only the next step.",
    u"Most urges fade within a few minutes; wait this one out.",
    u"Turn the pull into a question: what do you really need right now?",
    u"You're doing well; this is just a bump in the road.",
    u"Finish the sentence you were in the middle of.",
    u"Postponing isn't refusing; it's choosing a better time.",
    u"Notice where in your body you feel the pull, and soften there.",
    u"Your future self will thank you for letting this pull pass.",
    u"Stay here; the quiet is where the good work happens.",
    u"If it's important, it will still matter at your break.",
    u"A single breath can be the pause between wanting and doing.",
    u"Put the urge down the way you'd put down a heavy bag.",
    u"Look at one line of your work and read it slowly.",
    u"You don't owe the urge an answer.",
    u"Small returns, repeated, become deep focus.",
    u"Turn back to your task the way you'd greet an old friend.",
    u"The itch to check fades if you let it be.",
    u"Be kind to yourself; it's natural to tire of effort sometimes.",
    u"Park the thought, then let your hands find the work again.",
    u"This feeling is temporary; your goal isn't.",
    u"Go slower instead of going elsewhere.",
    u"Remind yourself: right now there's only this task.",
    u"The lock is holding for you; you can loosen your grip.",
    u"Ask yourself: does this really need to happen now?",
    u"Let your eyes rest on your work for one more minute.",
    u"Every urge you let pass makes the next one quieter.",
    u"Before your fingers move, let your breath slow down.",
    u"The pull often appears where the work gets hard; that's where you grow.",
    u"Breathe, smile a little, and go back to where you were.",
};
// The array takes its length from its initialisers, so this check is what ties the list to the
// shared count, here 90. It catches a quote added or dropped, and also a forgotten comma, which
// would join two neighbouring literals into one long quote and still compile. It can't see order:
// deleting the first line and adding a new one at the end still gives 90, yet every remaining
// quote moves down by one and a stored position then shows a different thought. Replace a text in
// its own place instead.
static_assert(qsizetype(std::size(urgeTexts)) == quoteTexts::urgeCount);

// These lines speak to someone whose break has just ended: several say outright that the reader is
// rested or that the break lies behind. Others assume work that was already under way, such as a
// thread to pick up or a last line to read again. A reworded entry has to stay true at that moment
// and keep the thought its position has in the other languages. Valid positions run from 0 to 39.
constexpr QStringView returningTexts[] = {
    u"Welcome back. Carry on from where you left off.",
    u"Start with something small; momentum will follow.",
    u"One task at a time, one block at a time.",
    u"No need to warm up; just start with the first line.",
    u"You're rested now; begin gently.",
    u"One breath, and begin.",
    u"Pick up the thread you left; it's still there.",
    u"Choose the one thing that matters most for this block.",
    u"Let this block have your whole attention; everything else can wait.",
    u"You don't need the whole plan; only the next step.",
    u"Settle in, clear your desk, and start.",
    u"The hardest part is the first minute; it's almost over.",
    u"Let the break stay behind you; you're here now.",
    u"Just this block; there's no need to look further.",
    u"Glance at the time once, then let it go until the block ends.",
    u"Ease into the work like stepping into warm water.",
    u"Your mind is fresher now; give it one clear task.",
    u"Small beginnings are still beginnings.",
    u"Open your work and read the last thing you wrote.",
    u"Put one word down, then another.",
    u"You've done this before; you can do it again.",
    u"Leave your thoughts from the break parked for now.",
    u"Set one small goal for this block, and go.",
    u"No rush; steady is enough.",
    u"Your focus rested too; it's ready when you are.",
    u"Focus returns faster than you think.",
    u"A fresh block, a fresh start.",
    u"Close what you don't need, and keep one thing open.",
    u"Starting is enough; finishing will come later.",
    u"Make the first step so small you can't say no to it.",
    u"The work is waiting for you, calmly.",
    u"Begin now; you'll find your rhythm along the way.",
    u"Read your goal once more, and begin.",
    u"You don't have to feel ready to start.",
    u"The first minutes may feel clumsy; that's what starting looks like.",
    u"One thing, done well, is plenty for this block.",
    u"Breathe, straighten up, and let your hands begin.",
    u"What's the very next action? Do only that.",
    u"Your break gave you energy; spend it on what matters.",
    u"Quietly back to work; you know the way.",
};
// Being a compile-time check, this stops the build before a position past the end could be looked
// up. If the shared count said 41 while the list held 40, position 40 would pass for valid and
// read beyond the array.
static_assert(qsizetype(std::size(returningTexts)) == quoteTexts::returningCount);

// Most suggestions here lead away from the desk or the screen, and some say so directly, so an
// entry that sends the reader to a phone or another page would contradict its neighbours. Things
// not everybody can do are worded with a condition, as in going outside or lying down. The 30
// entries take positions 0 to 29, and each is complete in itself, since nothing here makes sure
// that a neighbour is shown with it.
constexpr QStringView restTexts[] = {
    u"Get up and walk around a little.",
    u"Drink a glass of water, slowly.",
    u"Look out the window at something far away.",
    u"Stretch your arms above your head and breathe deeply.",
    u"Rest is part of the work, not a gap in it.",
    u"Roll your shoulders a few times and let them drop.",
    u"Close your eyes and listen to the sounds around you.",
    u"Let your eyes rest; the screen can wait.",
    u"Open a window and breathe some fresh air.",
    u"Walk to the kitchen and make yourself a warm drink.",
    u"Shake out your hands and wrists.",
    u"Breathe in slowly through your nose, and out even slower.",
    u"No phone; window, water, a few steps.",
    u"Rest isn't time lost; it's how focus comes back.",
    u"Stand up, stretch your back, and look at the sky.",
    u"Let your mind wander; it's allowed now.",
    u"Gently turn your neck from side to side.",
    u"Have a small snack, and really taste it.",
    u"Step outside for a moment if you can.",
    u"Wash your face with cool water.",
    u"Put your hands on your belly and feel your breath.",
    u"Tidy one small thing on your desk, then stop.",
    u"Sit by the window and do nothing for a while.",
    u"Walk up and down the stairs once.",
    u"A real break happens away from screens, not in front of another one.",
    u"Blink slowly a few times and look at something green.",
    u"Loosen your jaw and relax your forehead.",
    u"Water a plant, or simply look at one for a while.",
    u"You've earned this break; enjoy it without guilt.",
    u"If you can, lie down for a little while and close your eyes.",
};
// std::size gives an unsigned size_t; the cast turns it into Qt's signed size type before the
// comparison. Changing the number of quotes means changing the shared count and the lists of the
// other languages together, not just this line.
static_assert(qsizetype(std::size(restTexts)) == quoteTexts::restCount);

// These texts meet someone who is about to end a session early. Two of them mention a wait and one
// asks for an honest reason, so they fit only where leaving takes a moment and a reason can be
// written; if that flow changes, those entries have to change with it. The set leaves the choice
// open: entries that question the wish to stop stand beside others that allow it, and a new
// wording should keep that balance. Positions run from 0 to 19.
constexpr QStringView exitTexts[] = {
    u"If you really need to go, that's okay. Just be sure.",
    u"Is this an emergency, or an urge that will pass?",
    u"Could this wait until the end of the session?",
    u"Ending early is allowed; decide it calmly.",
    u"Imagine leaving this for later; would anything really break?",
    u"If something urgent needs you, go with a clear mind.",
    u"What would happen if you waited until your break?",
    u"You can leave; just make sure it's your choice, not a reflex.",
    u"Sometimes the wish to stop is just tiredness speaking.",
    u"There's no wrong answer here, only an honest one.",
    u"Breathe while you wait, and listen to yourself.",
    u"If it's real, it will still be real in a moment.",
    u"Stopping isn't failing; it's a decision like any other.",
    u"Ask yourself whether this is about need or about escape.",
    u"Write your reason honestly; you're writing it for yourself.",
    u"Whatever you decide, you can start again later.",
    u"This wait isn't a punishment; it's giving yourself time.",
    u"If you're exhausted, stopping may be the kind thing to do.",
    u"Let the first rush settle before you choose.",
    u"Go if you must; stay if you can. Both are fine.",
};
// This set and the finish set both hold 20 quotes, but each is checked against its own constant.
// Keep the two apart: using one constant for both would tie together lists that are free to differ
// in length.
static_assert(qsizetype(std::size(exitTexts)) == quoteTexts::exitCount);

// Shown texts here take for granted that the session is over: they speak of rest, of work that is
// done and of thoughts parked along the way that can now be looked at. None of them asks for
// another step on the task. They don't promise that the task itself is finished, only that the
// time was spent on it, so they stay true when work is left over. Positions run from 0 to 19.
constexpr QStringView finishTexts[] = {
    u"It's done. You gave this time to yourself as a gift.",
    u"Well done. Let the effort drain out of your shoulders.",
    u"Take a look at the thoughts you parked; they waited for you.",
    u"You stayed with it; that counts.",
    u"Close your work for now; it will be there when you return.",
    u"Stand up, stretch, and let the session settle.",
    u"Every return you made during this session was a small win.",
    u"The things you put off can have your attention now.",
    u"Perfection wasn't needed; you were present, and that was enough.",
    u"Be proud of the time you protected.",
    u"The session is over; your mind can wander freely again.",
    u"Some parked thoughts may not matter anymore; let those go.",
    u"Give yourself a moment before the next thing.",
    u"Focus is a practice, and today you practiced.",
    u"You showed up for yourself. Thank you.",
    u"Rest now; the work is done.",
    u"Note one thing that went well in this session.",
    u"Whatever you got done, you did it with attention.",
    u"The next session can wait; this one is complete.",
    u"Remember this feeling; it makes the next start easier.",
};
// The check compares lengths only. Whether each entry matches its counterpart in another language
// has to be checked by reading both lists side by side, position by position.
static_assert(qsizetype(std::size(finishTexts)) == quoteTexts::finishCount);

// clang-format on

} // namespace

namespace quoteTexts {

// Picks the English list for a category by returning the matching array, which converts to
// QuoteTexts on the way out. The arrays differ in length, from 20 to 90 entries, so a position is
// meaningful only together with its category: position 35 exists for urge and returning but not
// for rest. The arrays and the literals they point to have static storage and live as long as the
// program, so views into them don't dangle. Nothing is built or changed per call, and the same
// category gives the same list each time.
QuoteTexts english(QuoteCategory category)
{
    // There is no default label on purpose of checking: with all enumerators listed, a compiler
    // that warns about incomplete switches can point here when a category is added. A default
    // would hide that, and the new category would quietly show urge quotes.
    switch (category) {
    case QuoteCategory::urge: return urgeTexts;
    case QuoteCategory::returning: return returningTexts;
    case QuoteCategory::rest: return restTexts;
    case QuoteCategory::exit: return exitTexts;
    case QuoteCategory::finish: return finishTexts;
    }
    // Reached only when the value matches none of the cases, for example a number cast to the
    // enum. Without a return here, running off the end of the function would be undefined
    // behaviour; the urge list gives such a caller real texts to show.
    return urgeTexts;
}

} // namespace quoteTexts
