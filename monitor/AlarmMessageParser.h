#pragma once
// Turns the text of one alarm-kind status message into an AlarmEntry, by the message's code:
//
//   0                           health check passed: a STATUS entry, Cleared
//   1, 15                       the whole text is the Info
//   2, 5 to 9, 12, 13           sensor,text
//   3                           sensor,start,end (dropped pings; end 0 or less: one ping)
//   4                           sensor,cause,internal code,text
//   10, 11                      sensor,client index (10) or client id (11),text
//   14                          client index,message id,text (no sensor)
//   any other                   an ALARM with no fields and an empty Info
//
// Number fields are read from the front, each up to its comma. A text with fewer commas than its
// code needs keeps -1 in the fields that are not there: the first number field that no comma
// closes ends the numbers, and the text from there is the message text (for code 3, whose last
// fields are all numbers, they are simply the pieces between commas). So "No data" under code 2 shows Sensor
// ID "None" and the text itself, rather than a made-up sensor 0 and no text.
//
// The texts are data: they are copied into Info as they stand, never used as a format. An Info
// longer than 255 bytes is cut between characters, keeping the numbers the code appends (the
// internal code, client index, message id), which matter more to the operator than the tail of
// a long text. The parser looks only within the text it is given.

#include "monitor/AlarmEntry.h"

#include <string_view>

class AlarmMessageParser {
public:
    static constexpr int kCodeHealthPassed = 0;
    static constexpr int kCodeLinkClosed = 15;

    // What a code asks of the window besides the entry.
    struct Effects {
        bool resetIndicator = false; // code 0
        bool disconnect = false;     // code 15
    };

    static AlarmEntry Parse(std::string_view text, int code, const tagRECORDTIME& time,
                            Effects* effects = nullptr);
};
