#pragma once

// Every text the game shows, once, as its players read it (UTF-8): the
// window's caption, the menu, the names, the messages and the records
// window. What a screen reader is told beyond these is
// accessibility/Spoken.h's.
namespace vkn::shown {

// The window's caption, the application's name, the About box's first line.
inline constexpr char GameName[] = "ВельмоКрестикиНолики";

// The players' names at start. Player 2's comes back whenever the friend
// becomes the opponent; player 1's is the one record the reset of the
// records leaves. The captions above the boxes say them too.
inline constexpr char Player1Name[] = "Игрок 1";
inline constexpr char Player2Name[] = "Игрок 2";

// The computer's characters, by level 1 to 4: also player 2's name while
// one plays, and names no player may take.
inline constexpr const char* CharacterNames[4] = {"Пухтик", "Тигрёша", "Лёва", "Ляля"};

// The menu.
inline constexpr char MenuProgram[] = "Программа";
inline constexpr char MenuExit[] = "Выход";
inline constexpr char MenuSettings[] = "Настройки";
inline constexpr char MenuFirstMover[] = "первым ходит";
inline constexpr char MenuPlayer1[] = "Игрок 1";  // under "первым ходит": player 1, not a name
inline constexpr char MenuPlayer2[] = "Игрок 2";
inline constexpr char MenuOpponent[] = "соперник";
inline constexpr char MenuFriend[] = "друг";
inline constexpr char MenuComputer[] = "вельмотрон";  // its submenu lists the characters
inline constexpr char MenuResetRecords[] = "сбросить рекорды";
inline constexpr char MenuHelp[] = "Справка";
inline constexpr char MenuAbout[] = "О программе";

// The About box's lines after the game's name: the author, "Сайт " and the
// build's web address, the build date.
inline constexpr char AboutAuthor[] = "Автор: команда ";  // and the game's name
inline constexpr char AboutSite[] = "Сайт ";
inline constexpr char AboutDate[] = "дата сборки 6 августа 2012";

// The end of a round: the win, followed directly by the winner's name; the
// draw.
inline constexpr char Won[] = "Ура победил ";
inline constexpr char Draw[] = "Ничья";

inline constexpr char NameForbidden[] = "Ошибка! Данное имя запрещено.";

// The records.
inline constexpr char RecordsNotSaved[] = "ошибка сохранения рекордов!";
inline constexpr char RecordsNotCleared[] = "ошибка очистки рекордов!";
inline constexpr char RecordsUnreadable[] = "нет доступа к файлу рекордов!";
inline constexpr char RecordsTitle[] = "Таблица рекордов";
inline constexpr const char* RecordsHeaders[4] = {"Имя", "Победы", "Проигрыши", "Ничьи"};

// What the records met beside the file, %1 the path as the system writes
// it; a journal is named as "журнал записи «%1»", or, kept with the file,
// "журнал записи при файле «%1»".
inline constexpr char JournalBeside[] = "журнал записи «%1»";
inline constexpr char JournalWithTheFile[] = "журнал записи при файле «%1»";
inline constexpr char JournalNotOurs[] =
    "Рекорды: «%1» — не журнал этой игры (ссылка, папка, чужой или нечитаемый файл). Он не "
    "применён; удалите его.";
inline constexpr char JournalUnfit[] = "Рекорды: %1 не подходит к файлу рекордов и не применён.";
inline constexpr char JournalStuck[] = "Рекорды: %1 не удаётся удалить; удалите его.";
inline constexpr char SharedNoJournal[] =
    "Рекорды не сохранены: у файла «%1» есть другое имя или другая папка, а его файловая система "
    "не хранит при файле журнал записи.";

}  // namespace vkn::shown
