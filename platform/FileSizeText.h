#pragma once
// The one text of a file size, wherever the console shows one (the Playback page's open file, the
// PLC's log file in the system report): megabytes with three decimals and the unit straight after,
// "12.345MB". The number is taken as it comes, in the unit its source counts megabytes in: the
// Playback page's file lengths in megabytes of 1,000,000 bytes, the PLC's float megabytes as the
// PLC reports them (its own megabyte, not converted, so the report shows what the PLC said).

#include <QString>

QString FileSizeText(double megabytes);
