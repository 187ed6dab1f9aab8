// The real panels loaded as the program loads them, for the language tables and their
// application; plus the conversion of the stored UTF-8 texts to the encodings users see.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/main.h"
#include "platform/ui.h"
#include "tests/support/test_workdir.h"

class LangPanels : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_GE(Load_All_Panels(), 0) << UiLastErrorText(); }
    TestWorkdir wd_;
};

// The text in an iconv encoding ("BIG5", "GB2312"); empty when a character has no code there.
std::string Encode(const std::string& utf8, const char* encoding);
