/*
 * Checks the qualified name and XML string helpers: who owns each string after creating, copying
 * and freeing, and how names compare, hash and turn into text. Creating a name adds a reference to
 * a string already on the context's heap and copies one that is not, so freeing the name gives
 * back one reference or one copy per field. The tests show this through reference counts, pointer
 * comparisons and a heap that ends up empty.
 */
#include <gtest/gtest.h>
#include "stringsCtxt.h"

#include <string.h>

namespace {

const ZQUTF8CHAR* U(const char* s) { return (const ZQUTF8CHAR*)s; }

// The fields are in the order of the record, URI first, while rtxNewFullQName takes the local name
// first. The record borrows its texts and owns none of them.
ZQXMLFullQName qn(const char* uri, const char* prefix, const char* local)
{
   return ZQXMLFullQName{ U(uri), U(prefix), U(local) };
}

} // namespace

TEST(QName, NewSharesHeapStringsAndCopiesOthers)
{
   TestCtxt t;
   char* local = t.heapText("item");
   ZQXMLFullQName* q = rtxNewFullQName(&t, U(local), U("p"), nullptr);
   ASSERT_NE(q, nullptr);
   EXPECT_EQ(q->localName, U(local));                       /* shared */
   // One reference is the test's own from heapText, the other belongs to q.
   EXPECT_EQ(rtxMemHeapAutoPtrGetRefCount(&t, local), 2);
   EXPECT_NE(q->prefix, U("p"));                             /* copied */
   EXPECT_STREQ((const char*)q->prefix, "p");
   EXPECT_EQ(q->namespaceURI, nullptr);

   /* Freeing the strings drops the shared reference and the copy. */
   rtxQNameFreeMem(&t, q, FALSE);
   EXPECT_EQ(rtxMemHeapAutoPtrGetRefCount(&t, local), 1);
   // With FALSE only the strings were given up, so the record needs its own free.
   rtxMemHeapFreePtr(&t, q);
   rtxMemHeapFreePtr(&t, local);
   EXPECT_TRUE(rtxMemHeapIsEmpty(&t));
}

TEST(QName, DeepCopies)
{
   TestCtxt t;
   ZQXMLFullQName src = qn("urn:x", nullptr, "item");
   ZQXMLFullQName* copy = rtxNewFullQNameDeepCopy(&t, &src);
   ASSERT_NE(copy, nullptr);
   EXPECT_STREQ((const char*)copy->namespaceURI, "urn:x");
   EXPECT_NE(copy->namespaceURI, src.namespaceURI);
   EXPECT_EQ(copy->prefix, nullptr);
   EXPECT_STREQ((const char*)copy->localName, "item");
   EXPECT_TRUE(rtxMemHeapCheckPtr(&t, copy->localName));
   EXPECT_EQ(rtxNewFullQNameDeepCopy(&t, nullptr), nullptr);

   // Every field starts filled, so the null prefix of src has to overwrite the old one.
   ZQXMLFullQName dest = qn("old", "old", "old");
   rtxQNameDeepCopy(&t, &dest, &src);
   EXPECT_STREQ((const char*)dest.namespaceURI, "urn:x");
   EXPECT_EQ(dest.prefix, nullptr);
   EXPECT_TRUE(rtxMemHeapCheckPtr(&t, dest.localName));
   // A null on either side makes the call do nothing, so dest keeps its copy.
   rtxQNameDeepCopy(&t, nullptr, &src);
   rtxQNameDeepCopy(&t, &dest, nullptr);
   EXPECT_STREQ((const char*)dest.localName, "item");
}

TEST(QName, RefCountedFree)
{
   TestCtxt t;
   ZQXMLFullQName* q = rtxNewFullQName(&t, U("a"), U("b"), U("c"));
   ASSERT_NE(q, nullptr);
   ASSERT_EQ(rtxMemHeapAutoPtrRef(&t, q), q);   /* a second holder */
   rtxQNameFreeMem(&t, q, TRUE);                /* one holder left: strings stay */
   EXPECT_STREQ((const char*)q->localName, "a");
   rtxQNameFreeMem(&t, q, TRUE);                /* last holder: record and strings go */
   EXPECT_TRUE(rtxMemHeapIsEmpty(&t));
   rtxQNameFreeMem(&t, nullptr, TRUE);
}

TEST(QName, HashEqualityAndText)
{
   ZQXMLFullQName a = qn("urn:x", "p", "item"), b = qn("urn:x", "q", "item");
   ZQXMLFullQName noUri = qn(nullptr, nullptr, "item"), emptyUri = qn("", nullptr, "item");
   EXPECT_EQ(rtxQNamesEqual(&a, &b), 1);              /* prefixes ignored */
   EXPECT_EQ(rtxQNamesEqual(&noUri, &noUri), 1);      /* the same record */
   EXPECT_EQ(rtxQNamesEqual(&noUri, &emptyUri), 0);
   ZQXMLFullQName noUri2 = noUri;
   EXPECT_EQ(rtxQNamesEqual(&noUri, &noUri2), 0);     /* a null field equals nothing */
   ZQXMLFullQName other = qn("urn:y", "p", "item");
   EXPECT_EQ(rtxQNamesEqual(&a, &other), 0);

   EXPECT_EQ(rtxQNameHash(&a), rtxQNameHash(&b));
   EXPECT_EQ(rtxQNameHash(&a), rtxUTF8StrHash(U("item")) + rtxUTF8StrHash(U("urn:x")));
   // A null or empty URI adds nothing to the sum, so these two names share a hash although they
   // are not equal.
   EXPECT_EQ(rtxQNameHash(&noUri), rtxUTF8StrHash(U("item")));
   EXPECT_EQ(rtxQNameHash(&emptyUri), rtxUTF8StrHash(U("item")));

   char buf[32];
   // The size includes the terminating zero. The full text has 7 + 4 = 11 characters, so 12 holds
   // it all, 11 loses the last letter and 1 leaves only the zero.
   struct { ZQXMLFullQName q; size_t size; const char* text; } cases[] = {
      { a, 32, "{urn:x}item" }, { a, 8, "{urn:x}" }, { a, 12, "{urn:x}item" },
      { a, 11, "{urn:x}ite" }, { a, 1, "" }, { a, 3, "{u" },
      { emptyUri, 32, "item" }, { noUri, 3, "it" },
   };
   for (auto& c : cases) {
      // The filler makes a write beyond the given size visible.
      memset(buf, '#', sizeof buf);
      EXPECT_EQ(rtxQNameToString(&c.q, buf, c.size), buf);
      EXPECT_STREQ(buf, c.text);
      if (c.size < sizeof buf) { EXPECT_EQ(buf[c.size], '#'); }
   }
   EXPECT_EQ(rtxQNameToString(&a, buf, 0), nullptr);
   EXPECT_EQ(rtxQNameToString(&a, nullptr, 8), nullptr);
   EXPECT_EQ(rtxQNameToString(nullptr, buf, 8), nullptr);
}

TEST(XmlStr, CreateKeepsOrCopiesTheText)
{
   TestCtxt t;
   const ZQUTF8CHAR* text = U("text");
   ZQXMLString* s = rtxCreateXmlStr(&t, text, TRUE);
   ASSERT_NE(s, nullptr);
   // The pointer itself is kept, so the text must outlive the record.
   EXPECT_EQ(s->value, text);
   EXPECT_EQ(s->cdata, 1);
   ZQXMLString* c = rtxCreateCopyXmlStr(&t, text, FALSE);
   ASSERT_NE(c, nullptr);
   EXPECT_NE(c->value, text);
   EXPECT_STREQ((const char*)c->value, "text");
   EXPECT_EQ(c->cdata, 0);
   ZQXMLString* n = rtxCreateCopyXmlStr(&t, nullptr, FALSE);
   ASSERT_NE(n, nullptr);
   EXPECT_EQ(n->value, nullptr);
}
