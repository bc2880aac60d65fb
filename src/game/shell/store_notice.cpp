/*
 * Picks the sentence that tells the player about a problem with the settings store. The trouble
 * value chooses the case, and for two of them a word in the problem's reason refines it. The
 * language is read from the same store the problem concerns, and text_in() falls back to English
 * when it holds none.
 */
#include "game/shell/store_notice.h"

#include "game/shell/language.h"

namespace rm::game {

std::string store_notice_text(const SettingsStore::Problem& problem, const SettingsStore& store) {
    const float language = read_language_value(store);
    // Arguments go German, English, Turkish. All three have the same type, so a swapped pair
    // compiles and shows the wrong language.
    auto in = [language](std::string_view de, std::string_view en, std::string_view tr) {
        return std::string(text_in(language, de, en, tr));
    };
    using Trouble = SettingsStore::Trouble;
    switch (problem.trouble) {
        case Trouble::locked:
            return in("Dein Spielstand ist von einem anderen Programm belegt: es wird ohne Speichern gespielt.",
                      "Your progress is held by another program: playing on without saving.",
                      "İlerlemen başka bir program tarafından kullanılıyor: kaydetmeden oynanıyor.");
        case Trouble::unreadable:
            return in("Dein Spielstand kann nicht gelesen werden: es wird ohne Speichern gespielt, er bleibt erhalten.",
                      "Your progress cannot be read: playing on without saving, so that it is kept.",
                      "İlerlemen okunamıyor: korunması için kaydetmeden oynanıyor.");
        case Trouble::read_only:
            // The word "folder" in the reason tells a protected folder from a protected file. The
            // match is case-sensitive, so rewording the reason where the store makes it would
            // switch the player to the file message.
            if (problem.reason.find("folder") != std::string::npos)
                return in("Fortschritt wird nicht gespeichert: der Ordner des Spielstands ist schreibgeschützt (Rechte).",
                          "Progress cannot be saved: the save folder may only be read (its permissions).",
                          "İlerleme kaydedilemiyor: kayıt klasörü salt okunur (izinleri).");
            return in("Fortschritt wird nicht gespeichert: die Spielstanddatei ist schreibgeschützt (Rechte).",
                      "Progress cannot be saved: the save file may only be read (its permissions).",
                      "İlerleme kaydedilemiyor: kayıt dosyası salt okunur (izinleri).");
        case Trouble::not_saved:
            // Matched the same way: a reason containing "full" gives the disk message, any other
            // the general one.
            if (problem.reason.find("full") != std::string::npos)
                return in("Fortschritt nicht gespeichert: der Speicher ist voll. Das Spiel versucht es weiter.",
                          "Progress not saved: the disk is full. The game keeps it and tries again.",
                          "İlerleme kaydedilemedi: disk dolu. Oyun onu tutuyor ve yeniden deneyecek.");
            return in("Fortschritt konnte nicht gespeichert werden. Das Spiel versucht es weiter.",
                      "Progress could not be saved. The game keeps it and tries again.",
                      "İlerleme kaydedilemedi. Oyun onu tutuyor ve yeniden deneyecek.");
        // Not a failure: this reports that saving works once more.
        case Trouble::saved_again:
            return in("Fortschritt wieder gespeichert.", "Progress saved again.", "İlerleme yeniden kaydedildi.");
        case Trouble::moved_aside:
            return in("Die Spielstanddatei war beschädigt und wurde beiseitegelegt: neuer Anfang.",
                      "The save file was damaged and has been set aside: starting afresh.",
                      "Kayıt dosyası bozuktu ve kenara alındı: yeniden başlanıyor.");
    }
    // Reached only by a trouble value without a case above; the player then sees the store's own
    // reason, untranslated.
    return problem.reason;
}

}  // namespace rm::game
