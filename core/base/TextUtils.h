#pragma once
// Small text routines used all over the program: searching and cutting,
// prefixes and suffixes, separated lists and tokens, look-ups in pick-list
// rows, RTF stripping and a few conditionals. Settings, file formats and SQL
// texts are built with them, so their exact rules matter.
//
// Positions are 1-based (0 = not found). "cs" means case-sensitive; without
// it both sides are upper-cased with UpperStr first.
//
// This header also pulls in the number/date and file parts of the unit, so a
// caller needs only this one include.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>

#include "core/state/ProgramGlobals.h"

// Upper/lower case per character: a character never turns into several, so
// positions found in the converted text hold in the original ("ß" stays "ß").
QString UpperStr(const QString& text);
QString LowerStr(const QString& text);

// A UTF-8 text of the sources as a QString: for the `const char*` fields of
// tables (captions, headers, protocol texts with umlauts) and the literals
// written next to them. The one such helper; no file keeps its own.
inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// --- searching and cutting ---------------------------------------------
int PosCase(const QString& sub, const QString& text, bool caseSensitive);
QString TextBefore(const QString& sub, const QString& text, bool caseSensitive);
QString TextAfter(const QString& sub, const QString& text, bool caseSensitive);
QString TextBetween(const QString& start, const QString& end, const QString& text, bool caseSensitive);
// Non-overlapping occurrences, left to right; 0 for an empty sub.
int CountSubStr(const QString& sub, const QString& text);
// Tokens of a separated text; a missing final separator is supplied first.
int CountTokens(const QString& sep, const QString& text);
// Deletes sub until none is left (also those formed by a deletion).
QString RemoveAll(const QString& sub, const QString& text);
QString ReplaceAllNoCase(const QString& oldText, const QString& newText, const QString& text);
QString ReplaceAllOpt(const QString& oldText, const QString& newText, const QString& text, bool caseSensitive,
                      bool all);
void ReplaceAllNoCaseInPlace(const QString& oldText, const QString& newText, QString& text);
void ReplaceAllOptInPlace(const QString& oldText, const QString& newText, QString& text, bool caseSensitive, bool all);
bool StartsWithChar(QChar ch, const QString& text);
// "?" is one character, "*" any run (also empty).
bool MatchesMask(const QString& text, const QString& mask, bool caseSensitive);

// --- prefixes and suffixes (tests are case-sensitive) ------------------
QString EnsureSuffix(const QString& suffix, const QString& text, bool trim = false);
QString EnsurePrefix(const QString& prefix, const QString& text, bool trim = false);
QString Enclose(const QString& sep, const QString& text, bool trim = false);
QString RemoveSuffix(const QString& suffix, const QString& text, bool trim = false);
// Blanks and control characters removed at both ends.
QString TrimText(const QString& text);
QString RepeatChar(QChar ch, int count);

// --- separated lists and tokens ----------------------------------------
// The most frequent of ";", ",", "|" and TAB; the earlier on a tie; ";" when
// none occurs.
QString DetectSeparator(const QString& text);
// A blank separator means: detect it from the list.
bool IsItemInList(const QString& item, const QString& list, bool caseSensitive = false, const QString& sep = QString());
bool IsItemInListOrBlank(const QString& item, const QString& list, bool caseSensitive = false,
                         const QString& sep = QString());
// Token n (from 1); empty when the separator or the text is blank or there
// are fewer than n tokens. Tokens are not trimmed.
QString GetTokenNr(int n, const QString& sep, const QString& text);
// The same, but separators between quote characters do not split, and a
// quoted token is returned without its quotes.
QString GetTokenNrQuoted(int n, QChar sepChar, QChar quoteChar, const QString& text);
QString JoinWithSep(const QString& a, const QString& b, const QString& sep, bool unique = false, bool trim = false);
// Items of a separated text; an item that begins with the quote string runs
// to the next quote string and may hold separators.
void SplitToList(const QString& sep, const QString& quote, const QString& text, QStringList& list);
// A value as a field of a line of a separated file: the separator and line
// breaks become blanks, so a value never splits its line or adds a field.
QString SeparatedFieldText(const QString& value, QChar separator);

// --- look-ups in pick-list rows (columns joined by SpaltenTrenner) --
// column 0: whole row; 1: the key (text before the first separator); n > 1:
// token n. Returns the row index or -1.
int IndexOfListEntry(const QString& key, const QStringList& list, int column, bool caseSensitive);
int FindListEntry(const QString& key, const QStringList& list, int column, bool startsWith, bool caseSensitive);
// Puts the key of the matching row into key. -2: empty key while one is
// required; -1: nothing found.
int ResolveListKey(QString& key, const QStringList& list, bool caseSensitive, bool required, bool startsWith);
bool IsListKeyValid(QString& key, const QStringList& list, bool caseSensitive, bool startsWith);
QString GetListValue(const QString& key, const QStringList& list);
// All cells of a pick-list row, cut at SpaltenTrenner outside double quotes.
QStringList AuswahlZeileZerlegen(const QString& zeile);
// Cell n (from 1) of a pick-list row. The row is cut at every
// SpaltenTrenner outside double quotes; a cell that begins with a quote is
// the text between its first two quotes. Empty when the row is blank or has
// fewer cells.
QString AuswahlZelle(const QString& zeile, int n);

// --- conditionals and memory -------------------------------------------
inline QString IifStr(bool flag, const QString& a, const QString& b) { return flag ? a : b; }
inline int IifInt(bool flag, int a, int b) { return flag ? a : b; }
bool MemDiffers(const void* a, const void* b, std::size_t length);

// Remark RTF as one line of plain text; " " when the RTF holds no text.
QString RtfToText(const QString& rtf);

#include "core/base/FileUtils.h"
#include "core/base/NumberDateUtils.h"
