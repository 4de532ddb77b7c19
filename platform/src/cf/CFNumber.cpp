// CFNumber and CFBoolean.
#include "cf/CFInternal.h"

#include <CoreFoundation/CFDate.h>

#include <cmath>
#include <cstdio>
#include <cstring>

// Holds numbers and booleans as immutable objects and converts and compares them. CFNumberCreate
// reads a value through the caller's C type and keeps it as a 64-bit integer or a double, along
// with a sized type that StorageType chooses. CFNumberGetValue turns it back into the requested
// type and reports whether anything was lost. Equality goes through CFNumberCompare, and Hash
// follows the same numeric view, so a number's stored kind matters less than its value. The two
// booleans are static objects published through constants.
struct __CFBoolean : public CFObject {
    constexpr explicit __CFBoolean(bool v) : CFObject(kNUVCFTypeIDBoolean, true), mValue(v) {}
    std::string Describe() const override { return mValue ? "true" : "false"; }
    bool mValue;
};

struct __CFNumber : public CFObject {
    __CFNumber() : CFObject(kNUVCFTypeIDNumber), mType(kCFNumberSInt32Type), mFloat(false), mInt(0), mDouble(0) {}
    // Equality is numeric and ignores the storage type: an integer 3 equals a float 3.0, and NaN
    // equals NaN.
    Boolean Equal(const CFObject* other) const override
    {
        return CFNumberCompare(this, static_cast<const __CFNumber*>(other), NULL) == kCFCompareEqualTo;
    }
    // Numbers that compare equal need equal hashes to be found as dictionary keys, so a whole
    // float hashes as its integer: 3.0 and 3 both give 3, and -0.0 gives 0.
    CFHashCode Hash() const override
    {
        if (!mFloat)
            return (CFHashCode)mInt;
        double ip;
        // modf reports a zero fraction for infinity too, so the range test is what keeps it out of
        // the cast below, which is undefined for values long long cannot hold.
        if (std::modf(mDouble, &ip) == 0.0 && std::fabs(mDouble) < 9.2e18)
            return (CFHashCode)(long long)mDouble;
        CFHashCode h;
        memcpy(&h, &mDouble, sizeof h);
        return h;
    }
    std::string Describe() const override
    {
        char b[64];
        if (mFloat)
            snprintf(b, sizeof b, "%.17g", mDouble);
        else
            snprintf(b, sizeof b, "%lld", (long long)mInt);
        return b;
    }

    CFNumberType mType;  // storage type
    // Chooses which of the two values below counts; the other stays 0. A Float32 number is widened
    // into mDouble too, and only mType remembers its size.
    bool mFloat;
    SInt64 mInt;
    double mDouble;
};

namespace {

// Constant-initialized through the constexpr constructor, so code running in other static
// constructors can already use both booleans.
__CFBoolean gTrue(true);
__CFBoolean gFalse(false);

const __CFNumber* AsNumber(CFNumberRef n)
{
    return NUVCFIsType(n, kNUVCFTypeIDNumber) ? n : NULL;
}

// The sized type that holds a value of the given C type on this machine.
CFNumberType StorageType(CFNumberType t)
{
    switch (t) {
    case kCFNumberSInt8Type: case kCFNumberCharType: return kCFNumberSInt8Type;
    case kCFNumberSInt16Type: case kCFNumberShortType: return kCFNumberSInt16Type;
    case kCFNumberSInt32Type: case kCFNumberIntType: return kCFNumberSInt32Type;
    case kCFNumberSInt64Type: case kCFNumberLongType: case kCFNumberLongLongType:
    case kCFNumberCFIndexType: case kCFNumberNSIntegerType: return kCFNumberSInt64Type;
    case kCFNumberFloat32Type: case kCFNumberFloatType: return kCFNumberFloat32Type;
    case kCFNumberFloat64Type: case kCFNumberDoubleType: case kCFNumberCGFloatType: return kCFNumberFloat64Type;
    default: return (CFNumberType)0;
    }
}

// Takes a long double because, on x86-64, it holds every 64-bit integer exactly. As a double, the
// upper limit 9223372036854775807 would round up to 2^63 and let that value through.
bool IntFits(long double v, CFNumberType st)
{
    switch (st) {
    case kCFNumberSInt8Type: return v >= -128 && v <= 127;
    case kCFNumberSInt16Type: return v >= -32768 && v <= 32767;
    case kCFNumberSInt32Type: return v >= -2147483648.0L && v <= 2147483647.0L;
    default: return v >= -9223372036854775808.0L && v <= 9223372036854775807.0L;
    }
}

} // namespace

const CFBooleanRef kCFBooleanTrue = &gTrue;
const CFBooleanRef kCFBooleanFalse = &gFalse;

CFTypeID CFBooleanGetTypeID(void) { return kNUVCFTypeIDBoolean; }

Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
    return NUVCFIsType(boolean, kNUVCFTypeIDBoolean) && boolean->mValue;
}

CFTypeID CFNumberGetTypeID(void) { return kNUVCFTypeIDNumber; }

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr)
{
    CFNumberType st = StorageType(theType);
    if (!st || !valuePtr)
        return NULL;
    __CFNumber* n = new __CFNumber;
    n->mType = st;
    // Switches on the caller's type, not on st, so that exactly the bytes of that C type are read.
    // An int is read as int, yet the number then reports kCFNumberSInt32Type.
    switch (theType) {
    case kCFNumberSInt8Type: n->mInt = *(const SInt8*)valuePtr; break;
    case kCFNumberCharType: n->mInt = *(const signed char*)valuePtr; break;
    case kCFNumberSInt16Type: n->mInt = *(const SInt16*)valuePtr; break;
    case kCFNumberShortType: n->mInt = *(const short*)valuePtr; break;
    case kCFNumberSInt32Type: n->mInt = *(const SInt32*)valuePtr; break;
    case kCFNumberIntType: n->mInt = *(const int*)valuePtr; break;
    case kCFNumberSInt64Type: n->mInt = *(const SInt64*)valuePtr; break;
    case kCFNumberLongType: n->mInt = *(const long*)valuePtr; break;
    case kCFNumberLongLongType: n->mInt = *(const long long*)valuePtr; break;
    case kCFNumberCFIndexType: n->mInt = *(const CFIndex*)valuePtr; break;
    case kCFNumberNSIntegerType: n->mInt = *(const long*)valuePtr; break;
    case kCFNumberFloat32Type: n->mDouble = *(const Float32*)valuePtr; n->mFloat = true; break;
    case kCFNumberFloatType: n->mDouble = *(const float*)valuePtr; n->mFloat = true; break;
    case kCFNumberFloat64Type: n->mDouble = *(const Float64*)valuePtr; n->mFloat = true; break;
    case kCFNumberDoubleType: n->mDouble = *(const double*)valuePtr; n->mFloat = true; break;
    case kCFNumberCGFloatType: n->mDouble = *(const double*)valuePtr; n->mFloat = true; break;
    default: break;
    }
    return n;
}

CFNumberType CFNumberGetType(CFNumberRef number)
{
    const __CFNumber* n = AsNumber(number);
    return n ? n->mType : (CFNumberType)0;
}

// Gives the size of the storage type, not of the fields that hold the value: a Float32 number
// answers 4 though it is kept as a double.
CFIndex CFNumberGetByteSize(CFNumberRef number)
{
    switch (CFNumberGetType(number)) {
    case kCFNumberSInt8Type: return 1;
    case kCFNumberSInt16Type: return 2;
    case kCFNumberSInt32Type: case kCFNumberFloat32Type: return 4;
    case kCFNumberSInt64Type: case kCFNumberFloat64Type: return 8;
    default: return 0;
    }
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    const __CFNumber* n = AsNumber(number);
    return n && n->mFloat;
}

// False has two meanings: with a bad number, type or pointer nothing is written, while after a
// lossy conversion the nearest or truncated value has been written all the same.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr)
{
    const __CFNumber* n = AsNumber(number);
    CFNumberType st = StorageType(theType);
    if (!n || !st || !valuePtr)
        return false;
    bool lossless = true;
    if (st == kCFNumberFloat32Type || st == kCFNumberFloat64Type) {
        double d = n->mFloat ? n->mDouble : (double)n->mInt;
        // Converting back exposes rounding: 9007199254740993 (2^53 + 1) becomes 9007199254740992
        // as a double and is reported as lossy.
        if (!n->mFloat && (long long)d != n->mInt)
            lossless = false;
        if (st == kCFNumberFloat32Type) {
            float f = (float)d;
            // NaN differs from itself, so without the isnan test a correctly stored NaN would
            // count as lossy. A double 0.1 does lose digits as a float and answers false.
            if (!std::isnan(d) && (double)f != d)
                lossless = false;
            memcpy(valuePtr, &f, sizeof f);
        } else {
            memcpy(valuePtr, &d, sizeof d);
        }
        return lossless;
    }
    SInt64 v;
    if (n->mFloat) {
        double d = n->mDouble;
        if (std::isnan(d)) {
            v = 0;
            // An integer has no NaN, so 0 stands in for it and the result is false.
            lossless = false;
        } else if (!IntFits((long double)d, kCFNumberSInt64Type)) {
            // Out-of-range values, infinities included, are clamped before any cast, since
            // converting them directly is undefined.
            v = d < 0 ? INT64_MIN : INT64_MAX;
            lossless = false;
        } else {
            // The cast drops the fraction toward zero: 2.5 gives 2 and -2.5 gives -2, both
            // reported as lossy.
            v = (SInt64)d;
            if ((double)v != d)
                lossless = false;
        }
    } else {
        v = n->mInt;
    }
    // Checks the requested width as well. Reading 300 as SInt8 stores the low byte, 44, and
    // answers false.
    if (!IntFits((long double)v, st))
        lossless = false;
    switch (st) {
    case kCFNumberSInt8Type: *(SInt8*)valuePtr = (SInt8)v; break;
    case kCFNumberSInt16Type: *(SInt16*)valuePtr = (SInt16)v; break;
    case kCFNumberSInt32Type: *(SInt32*)valuePtr = (SInt32)v; break;
    default: *(SInt64*)valuePtr = v; break;
    }
    return lossless;
}

CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void*)
{
    const __CFNumber* a = AsNumber(number);
    const __CFNumber* b = AsNumber(otherNumber);
    // Anything that is not a number sorts below every number, and two such values compare equal.
    if (!a || !b)
        return a ? kCFCompareGreaterThan : (b ? kCFCompareLessThan : kCFCompareEqualTo);
    // Two integers are compared directly, so no conversion can blur neighbouring large values.
    if (!a->mFloat && !b->mFloat)
        return a->mInt < b->mInt ? kCFCompareLessThan : (a->mInt > b->mInt ? kCFCompareGreaterThan : kCFCompareEqualTo);
    // A mixed pair meets in long double, so on x86-64 the integer 9007199254740993 still sorts
    // above the float 9007199254740992.0; in double they would be equal.
    long double x = a->mFloat ? (long double)a->mDouble : (long double)a->mInt;
    long double y = b->mFloat ? (long double)b->mDouble : (long double)b->mInt;
    // Every ordered comparison with NaN is false, so the last line would call NaN equal to any
    // number and break sorting.
    if (std::isnan((double)x) || std::isnan((double)y)) {
        // NaN sorts below every number and equals itself.
        bool nx = std::isnan((double)x), ny = std::isnan((double)y);
        return nx && ny ? kCFCompareEqualTo : (nx ? kCFCompareLessThan : kCFCompareGreaterThan);
    }
    return x < y ? kCFCompareLessThan : (x > y ? kCFCompareGreaterThan : kCFCompareEqualTo);
}
