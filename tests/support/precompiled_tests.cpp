// The program that builds the test programs' precompiled header (GoogleTest, GoogleMock and the standard
// headers the tests use most), which every test program then reuses. It is never run: its main is
// GoogleTest's, and it has no tests.
