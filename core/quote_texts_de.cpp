// The built-in quotes in German. Position i of a set holds the same thought in every
// language; the deck stores positions, so the order and the counts never change.

#include "core/quote_texts.h"

#include <iterator>

namespace {

// One quote a line, however long.
// clang-format off
constexpr QStringView urgeTexts[] = {
    u"Dieser Drang kommt und geht; du musst ihm nicht folgen.",
    u"Bemerke den Sog, gib ihm einen Namen und lass ihn vorüberziehen.",
    u"Atme einmal tief durch, bevor du irgendetwas entscheidest.",
    u"Der Wunsch ist echt, aber er ist kein Befehl.",
    u"Nicht für immer, nur nicht jetzt. Es kann bis zur Pause warten.",
    u"Was ist der kleinste nächste Schritt deiner Aufgabe? Mach nur den.",
    u"Ein Drang baut sich auf wie eine Welle und ebbt wieder ab; lass auch diesen abebben.",
    u"Schreib den Gedanken auf; er geht nicht verloren.",
    u"Du kannst etwas wollen und es trotzdem jetzt nicht tun.",
    u"Atme langsam aus; mit jedem Atemzug wird der Sog schwächer.",
    u"Deine Pause kommt; bis dahin kann das warten.",
    u"Bleib einen Moment bei dem Gefühl; es verändert sich von selbst.",
    u"Nur noch eine Zeile, noch ein Satz, noch ein Schritt.",
    u"Der Sog ist stark, aber er vergeht schnell.",
    u"Nichts geht verloren, wenn du es dir später ansiehst.",
    u"Lass die Schultern sinken, lockere den Kiefer und komm zurück.",
    u"Du musst den Drang nicht bekämpfen; füttere ihn nur nicht.",
    u"Genau für diesen Moment ist die Sperre da.",
    u"Die Neugier kann warten; deine Arbeit ist jetzt hier.",
    u"Frag dich, was du gerade vorhattest, und tu genau das.",
    u"Gib dem Drang ein paar Atemzüge; dann schau, ob er noch da ist.",
    u"Jedes Mal, wenn du zurückkommst, fällt das Zurückkommen leichter.",
    u"Du hast den Sog bemerkt; das ist schon die halbe Arbeit.",
    u"Mach die Aufgabe so klein, dass das Anfangen leichtfällt.",
    u"Die Welt da draußen kommt eine Weile ohne dich aus.",
    u"Spür die Füße auf dem Boden und kehr zu deiner Arbeit zurück.",
    u"Sieh den Drang als Wolke, die vorbeizieht; du musst ihr nicht nachjagen.",
    u"Zurückkommen kann man üben, und genau das tust du gerade.",
    u"Antworte dem Drang freundlich mit „später“ statt mit „jetzt“.",
    u"Schau auf das, was du vor einer Minute getan hast.",
    u"Was hoffst du da draußen zu finden? Vielleicht nur Erholung.",
    u"Denk daran, wie gut es sich anfühlt, fertig zu sein; es ist näher, als es scheint.",
    u"Du darfst unruhig sein und trotzdem bleiben.",
    u"Du hast diese Sperre selbst gesetzt; dein ruhigeres Ich hat an diesen Moment gedacht.",
    u"Vertrau dem Plan, den du mit klarem Kopf gemacht hast.",
    u"Dieser Drang ist ein Gast, nicht der Hausherr.",
    u"Lass den Drang da sein und die Hände bei der Arbeit.",
    u"Deine Aufgabe liegt genau da, wo du sie gelassen hast; nimm sie wieder auf.",
    u"Notier dir, was du nachsehen wolltest; sieh in der Pause nach.",
    u"Einatmen, ausatmen; jetzt der nächste kleine Schritt.",
    u"Langeweile kommt oft kurz vor der Konzentration; bleib noch ein wenig.",
    u"Du musst nicht perfekt sein, nur zurückkommen.",
    u"Schon kurzes Innehalten vor dem Handeln ist ein Gewinn.",
    u"Zähl drei langsame Atemzüge, dann schau wieder auf deine Aufgabe.",
    u"Was hast du dir beim Start für diesen Moment gewünscht?",
    u"Lass diesen Moment gewöhnlich sein; nichts muss passieren.",
    u"Der Drang ist am stärksten, kurz bevor er nachlässt.",
    u"Lass die Hände auf der Tastatur ruhen, bis der Sog nachlässt.",
    u"Deine Aufmerksamkeit gehört dir; schenk sie dem, was du gewählt hast.",
    u"Schreib den Gedanken auf und lass den Kopf zur Ruhe kommen.",
    u"Komm sanft zurück; du musst nicht mit dir schimpfen.",
    u"Such dir den leichtesten Teil deiner Aufgabe und fang dort an.",
    u"Bleib nur für die nächsten paar Minuten bei dieser einen Sache.",
    u"Die Seite, die du öffnen wolltest, läuft dir nicht weg.",
    u"Lehn dich zurück, atme und spür, was du gerade wirklich fühlst.",
    u"Du hast dir etwas versprochen; jetzt ist ein guter Moment, es zu halten.",
    u"Ein kurzer Blick bleibt selten kurz; lass ihn warten.",
    u"Du brauchst jetzt keine große Anstrengung, nur eine kleine Rückkehr.",
    u"Erinnere dich, warum dir diese Sitzung wichtig ist.",
    u"Ein unruhiger Kopf wird still, wenn du ihm eine klare Aufgabe gibst.",
    u"Trink einen Schluck Wasser, atme durch und fang neu an.",
    u"Entscheiden kannst du später; jetzt nur der nächste Schritt.",
    u"Die meisten Impulse verfliegen in wenigen Minuten; warte diesen ab.",
    u"Mach aus dem Sog eine Frage: Was brauchst du gerade wirklich?",
    u"Du machst das gut; das ist nur ein kleiner Stolperstein.",
    u"Schreib den Satz zu Ende, den du angefangen hast.",
    u"Aufschieben ist kein Verzicht; du wählst nur einen besseren Zeitpunkt.",
    u"Spür nach, wo im Körper der Sog sitzt, und lass dort locker.",
    u"Dein späteres Ich dankt dir, wenn du diesen Sog vorbeiziehen lässt.",
    u"Bleib hier; in der Stille entsteht die gute Arbeit.",
    u"Wenn es wichtig ist, ist es in der Pause immer noch wichtig.",
    u"Ein einziger Atemzug kann das Innehalten zwischen Wollen und Tun sein.",
    u"Leg den Drang ab wie eine schwere Tasche.",
    u"Schau auf eine Zeile deiner Arbeit und lies sie langsam.",
    u"Du schuldest dem Drang keine Antwort.",
    u"Viele kleine Rückwege führen mit der Zeit in tiefe Konzentration.",
    u"Wende dich deiner Aufgabe zu wie einem alten Freund.",
    u"Der Reiz, kurz nachzusehen, vergeht, wenn du ihn in Ruhe lässt.",
    u"Sei freundlich zu dir; es ist normal, manchmal keine Lust auf Anstrengung zu haben.",
    u"Park den Gedanken, dann lass die Hände die Arbeit wiederfinden.",
    u"Dieses Gefühl ist vorübergehend; dein Ziel nicht.",
    u"Mach lieber langsamer weiter, als woandershin zu gehen.",
    u"Erinnere dich: Gerade gibt es nur diese Aufgabe.",
    u"Die Sperre hält für dich; du darfst lockerlassen.",
    u"Frag dich: Muss das wirklich jetzt sein?",
    u"Lass deinen Blick noch eine Minute auf deiner Arbeit ruhen.",
    u"Jeder Drang, den du ziehen lässt, macht den nächsten leiser.",
    u"Bevor sich deine Finger bewegen, lass deinen Atem langsamer werden.",
    u"Der Sog kommt oft, wo die Arbeit schwer wird; genau dort wächst du.",
    u"Atme, lächle ein wenig und kehr dorthin zurück, wo du warst.",
};
// Ties the length to the shared constant: 90 rows, positions 0 to 89. A missing comma is caught
// too, because two neighbouring literals would fuse into one row and leave 89. A swap of two rows
// goes unnoticed: the length stays 90, yet a position stored by the deck would bring up a
// different thought in German than in the other languages. The cast is there because std::size
// yields an unsigned number while the constant is signed.
static_assert(qsizetype(std::size(urgeTexts)) == quoteTexts::urgeCount);

// Texts for starting work again after a break. The array sits at namespace scope and its literals
// have static storage, so the span returned by german() and the QString that quoteCategory::text
// lays over a row stay valid while the program runs. As a plain local array inside a function, the
// table would be gone by the time the caller used the span.
constexpr QStringView returningTexts[] = {
    u"Willkommen zurück. Mach dort weiter, wo du aufgehört hast.",
    u"Fang mit etwas Kleinem an; der Schwung kommt von selbst.",
    u"Eine Aufgabe nach der anderen, ein Block nach dem anderen.",
    u"Kein Aufwärmen nötig; fang einfach mit der ersten Zeile an.",
    u"Du bist jetzt ausgeruht; fang sanft an.",
    u"Ein Atemzug und los.",
    u"Nimm den Faden wieder auf; er liegt noch da.",
    u"Wähl die eine Sache, die in diesem Block am meisten zählt.",
    u"Schenk diesem Block deine ganze Aufmerksamkeit; alles andere kann warten.",
    u"Du brauchst nicht den ganzen Plan, nur den nächsten Schritt.",
    u"Komm zur Ruhe, räum den Tisch frei und leg los.",
    u"Das Schwerste ist die erste Minute; sie ist fast vorbei.",
    u"Lass die Pause hinter dir; du bist jetzt hier.",
    u"Nur dieser Block; weiter musst du nicht schauen.",
    u"Schau einmal auf die Uhr und vergiss sie dann bis zum Ende des Blocks.",
    u"Gleite in die Arbeit wie in warmes Wasser.",
    u"Dein Kopf ist jetzt frischer; gib ihm eine klare Aufgabe.",
    u"Auch kleine Anfänge sind Anfänge.",
    u"Öffne deine Arbeit und lies, was du zuletzt geschrieben hast.",
    u"Schreib ein Wort, dann noch eins.",
    u"Du hast das schon einmal geschafft; du schaffst es wieder.",
    u"Lass die Gedanken aus der Pause vorerst geparkt.",
    u"Setz dir ein kleines Ziel für diesen Block und los.",
    u"Keine Eile; Beständigkeit genügt.",
    u"Auch deine Konzentration hat sich ausgeruht; sie ist bereit, wenn du es bist.",
    u"Die Konzentration kommt schneller zurück, als du denkst.",
    u"Ein neuer Block, ein neuer Anfang.",
    u"Schließ, was du nicht brauchst, und lass eine Sache offen.",
    u"Anfangen reicht; das Fertigwerden kommt später.",
    u"Mach den ersten Schritt so klein, dass du nicht Nein sagen kannst.",
    u"Die Arbeit wartet ruhig auf dich.",
    u"Fang jetzt an; deinen Rhythmus findest du unterwegs.",
    u"Lies dein Ziel noch einmal und fang an.",
    u"Du musst dich nicht bereit fühlen, um anzufangen.",
    u"Die ersten Minuten dürfen holprig sein; so sieht Anfangen aus.",
    u"Eine Sache, gut gemacht, ist genug für diesen Block.",
    u"Atme, richte dich auf und lass die Hände anfangen.",
    u"Was ist der allernächste Handgriff? Nur der.",
    u"Die Pause hat dir Kraft gegeben; steck sie in das, was zählt.",
    u"Leise zurück an die Arbeit; du kennst den Weg.",
};
// Forty rows, so positions run from 0 to 39. With one row fewer, QuoteDeck::next would not fail:
// it takes its limit from the span, so it would strike a saved position 39 as out of range, and
// that thought would silently drop out of the cycle after a switch to German. The check also keeps
// quoteCategory::count in agreement with the size of the German list.
static_assert(qsizetype(std::size(returningTexts)) == quoteTexts::returningCount);

// Suggestions for spending a break. The order of the rows does not set the order on screen, since
// the deck shuffles positions; it matters because row i has to match row i of the other languages.
// Rewording a row in place keeps saved positions meaningful. Inserting one at the top would shift
// the rest: a saved position 4, the row saying that the break is part of the work, would then name
// the row about stretching.
constexpr QStringView restTexts[] = {
    u"Steh auf und geh ein wenig umher.",
    u"Trink langsam ein Glas Wasser.",
    u"Schau aus dem Fenster auf etwas in der Ferne.",
    u"Streck die Arme über den Kopf und atme tief.",
    u"Die Pause gehört zur Arbeit; sie ist keine Lücke darin.",
    u"Lass die Schultern ein paar Mal kreisen und dann sinken.",
    u"Schließ die Augen und lausche den Geräuschen um dich herum.",
    u"Gönn den Augen Ruhe; der Bildschirm kann warten.",
    u"Öffne ein Fenster und hol dir frische Luft.",
    u"Geh in die Küche und mach dir etwas Warmes zu trinken.",
    u"Schüttle Hände und Handgelenke aus.",
    u"Atme langsam durch die Nase ein und noch langsamer aus.",
    u"Kein Handy; Fenster, Wasser, ein paar Schritte.",
    u"Ruhe ist keine verlorene Zeit; so kommt die Konzentration zurück.",
    u"Steh auf, streck den Rücken und schau in den Himmel.",
    u"Lass deine Gedanken schweifen; jetzt darf das sein.",
    u"Dreh deinen Kopf sanft von einer Seite zur anderen.",
    u"Iss eine Kleinigkeit und genieß sie ganz bewusst.",
    u"Geh kurz nach draußen, wenn du kannst.",
    u"Wasch dir das Gesicht mit kühlem Wasser.",
    u"Leg die Hände auf den Bauch und spür deinen Atem.",
    u"Bring eine Kleinigkeit auf dem Tisch in Ordnung, dann ist Schluss.",
    u"Setz dich ans Fenster und tu eine Weile nichts.",
    u"Geh einmal die Treppe hinauf und wieder hinunter.",
    u"Eine echte Pause findet fern vom Bildschirm statt, nicht vor einem anderen.",
    u"Blinzle ein paar Mal langsam und schau auf etwas Grünes.",
    u"Lockere den Kiefer und entspanne die Stirn.",
    u"Gieß eine Pflanze oder schau sie einfach eine Weile an.",
    u"Du hast dir diese Pause verdient; genieß sie ohne schlechtes Gewissen.",
    u"Wenn du kannst, leg dich kurz hin und schließ die Augen.",
};
// Thirty rows, so a full cycle of this set takes 30 draws. The constant is shared by the
// languages, so a row added or removed here alone stops the build at this point; the other tables
// and the constant have to change with it. A deck saved midway lists just the positions still to
// come, so a row added at position 30 would first turn up once that stack has run empty and been
// shuffled anew.
static_assert(qsizetype(std::size(restTexts)) == quoteTexts::restCount);

// Texts for someone thinking of ending a session early; they ask for a deliberate choice and do
// not forbid leaving. Counting from 0, rows 10 and 16 speak of waiting and row 14 of writing down
// a reason, so their wording presumes that the user meets both at that moment.
constexpr QStringView exitTexts[] = {
    u"Wenn du wirklich gehen musst, ist das in Ordnung. Sei dir nur sicher.",
    u"Ist das ein Notfall oder ein Drang, der vorübergeht?",
    u"Könnte das bis zum Ende der Sitzung warten?",
    u"Früher aufzuhören ist erlaubt; entscheide in Ruhe.",
    u"Stell dir vor, du verschiebst es; ginge dann wirklich etwas kaputt?",
    u"Wenn dich etwas Dringendes braucht, geh mit klarem Kopf.",
    u"Was würde passieren, wenn du bis zur Pause wartest?",
    u"Du kannst gehen; sorg nur dafür, dass es deine Entscheidung ist, kein Reflex.",
    u"Manchmal spricht aus dem Wunsch aufzuhören nur die Müdigkeit.",
    u"Hier gibt es keine falsche Antwort, nur eine ehrliche.",
    u"Atme, während du wartest, und hör in dich hinein.",
    u"Wenn es echt ist, ist es in einem Moment immer noch echt.",
    u"Aufhören ist kein Scheitern; es ist eine Entscheidung wie jede andere.",
    u"Frag dich, ob es um ein Bedürfnis geht oder um eine Flucht.",
    u"Schreib deinen Grund ehrlich auf; du schreibst ihn für dich selbst.",
    u"Wie auch immer du dich entscheidest, du kannst später neu beginnen.",
    u"Diese Wartezeit ist keine Strafe; du schenkst dir selbst Zeit.",
    u"Wenn du erschöpft bist, kann Aufhören das Freundlichste sein.",
    u"Lass die erste Aufregung abklingen, bevor du wählst.",
    u"Geh, wenn du musst; bleib, wenn du kannst. Beides ist in Ordnung.",
};
// Compares the array with its constant, not the mapping in german(). This table and finishTexts
// both have 20 rows, so even their sizes would give no hint if the two were exchanged in the
// switch: the program would build and show closing words to someone who is about to leave early.
static_assert(qsizetype(std::size(exitTexts)) == quoteTexts::exitCount);

// Closing words for a finished session. Counting from 0, rows 2 and 11 mention parked thoughts and
// row 7 things put off, which ties in with urge texts that tell the user to write a thought down
// and look at it later. A change of wording in one set should keep that link intact.
constexpr QStringView finishTexts[] = {
    u"Geschafft. Diese Zeit hast du dir selbst geschenkt.",
    u"Gut gemacht. Lass die Anstrengung aus den Schultern fließen.",
    u"Sieh dir die geparkten Gedanken an; sie haben auf dich gewartet.",
    u"Du bist drangeblieben; das zählt.",
    u"Leg die Arbeit jetzt beiseite; sie ist noch da, wenn du wiederkommst.",
    u"Steh auf, streck dich und lass die Sitzung nachklingen.",
    u"Jedes Zurückkommen in dieser Sitzung war ein kleiner Sieg.",
    u"Was du aufgeschoben hast, darf jetzt deine Aufmerksamkeit bekommen.",
    u"Perfektion war nicht nötig; du warst da, und das hat gereicht.",
    u"Sei stolz auf die Zeit, die du geschützt hast.",
    u"Die Sitzung ist vorbei; deine Gedanken dürfen wieder frei schweifen.",
    u"Manche geparkten Gedanken sind jetzt vielleicht unwichtig; lass sie los.",
    u"Gönn dir einen Moment, bevor das Nächste kommt.",
    u"Konzentration ist Übung, und heute hast du geübt.",
    u"Du warst für dich selbst da. Danke.",
    u"Ruh dich jetzt aus; die Arbeit ist getan.",
    u"Erinnere dich an eine Sache, die in dieser Sitzung gut lief.",
    u"Was auch immer du geschafft hast, du hast es mit Aufmerksamkeit getan.",
    u"Die nächste Sitzung kann warten; diese ist abgeschlossen.",
    u"Merk dir dieses Gefühl; es macht den nächsten Anfang leichter.",
};
// Twenty rows, positions 0 to 19. The array is private to this translation unit, so its length can
// be checked only here; the assertion says nothing about the tables of other languages, which need
// their own.
static_assert(qsizetype(std::size(finishTexts)) == quoteTexts::finishCount);

// clang-format on

} // namespace

namespace quoteTexts {

// Selects a table and lets the array convert to a std::span, which holds a pointer and a length.
// The length comes from the array type, so urgeTexts arrives as a view of 90 rows with no count
// passed by hand. The deck gets here through quoteCategory::sentences when the language is German
// and uses the span's size as the limit for its positions.
QuoteTexts german(QuoteCategory category)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a set is added. Without its own case, a new set would drop through to the urge
    // texts below.
    switch (category) {
    case QuoteCategory::urge: return urgeTexts;
    case QuoteCategory::returning: return returningTexts;
    case QuoteCategory::rest: return restTexts;
    case QuoteCategory::exit: return exitTexts;
    case QuoteCategory::finish: return finishTexts;
    }
    // Reached only by a value outside the five sets, for instance one cast from an integer.
    // Returning a real table keeps the result from being empty, and it fits rawValue, which names
    // such a value "urge": the deck would then use the urge stack together with the urge texts.
    return urgeTexts;
}

} // namespace quoteTexts
