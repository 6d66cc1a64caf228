/*
 * Changes the proginfo table through Connections_DB, then checks what ProgramInfo::read makes of
 * it: trimmed text, with missing values as empty strings.
 */
#include "shell/ProgramInfo.h"

#include "datastore/Connections_DB.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(ProgramInfo, ReadsTheRowTrimmed)
{
    Connections_DB::OpenDatabase();
    // NULL must read as "", while supportURL1, left out of the update, keeps its stored value.
    Connections_DB::Execute("UPDATE proginfo SET ver = '  2.5 beta  ', Email1 = ' a@b.example ', "
                            "Email2 = NULL");
    const ProgramInfo info = ProgramInfo::read();
    EXPECT_EQ(info.ver, "2.5 beta");
    EXPECT_EQ(info.Email1, "a@b.example");
    EXPECT_EQ(info.Email2, "");
    EXPECT_EQ(info.supportURL1, "https://corvane.example/support");
}

TEST(ProgramInfo, EmptyTableGivesEmptyValues)
{
    Connections_DB::OpenDatabase();
    // With no row at all, reading still succeeds and gives empty fields.
    Connections_DB::Execute("DELETE FROM proginfo");
    const ProgramInfo info = ProgramInfo::read();
    EXPECT_EQ(info.ver, "");
    EXPECT_EQ(info.supportURL2, "");
}
