"""The exit status of a documentation check, shared by its scripts."""


def exit_status(result, skipped_status):
    """0 when every check ran and passed; a check that could not run is not
    a pass: it gives skipped_status, when one is given."""
    if not result.wasSuccessful() or result.testsRun == 0:
        return 1
    if result.skipped and skipped_status is not None:
        return skipped_status
    return 0
