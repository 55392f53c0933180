/*
 * Checks the writer's exact text, from indentation to escapes, and that wrong use throws.
 */
#include "host/JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace vb {
namespace {

TEST(JsonWriter, WritesNestedValuesAndEscapes) {
  TJsonWriter w;
  w.BeginObject().Key("name").String("a\"b\\c\n\x01").Key("n").Number(0.5).Key("bad").Number(NAN);
  w.Key("list").BeginArray().Integer(-3).Bool(true).Null().BeginObject().EndObject().EndArray().EndObject();
  EXPECT_EQ(
      w.Text(),
      "{\n  \"name\": \"a\\\"b\\\\c\\n\\u0001\",\n  \"n\": 0.5,\n  \"bad\": null,\n  \"list\": [\n    -3,\n"
      "    true,\n    null,\n    {}\n  ]\n}");
  TJsonWriter open;
  open.BeginArray();
  // Text refuses while an array is still open.
  EXPECT_THROW((void)open.Text(), std::logic_error);
  TJsonWriter keyless;
  keyless.BeginObject();
  EXPECT_THROW(keyless.String("x"), std::logic_error);
}

}  // namespace
}  // namespace vb
