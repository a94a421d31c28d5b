// The run-cycle operations that some Fisher tag types replace: the controller
// emulation of types 5, 7 and 8, and the packed digital channels of types 9 and 14.
#include "dcs/fisher/chip_connection.h"
#include "dcs/fisher/tags.h"

namespace tarvik {

namespace {

// The result starts at 0, which is what the caller gets if Get stores nothing. The variable must
// not be null; callers check that first.
float FloatOf(DFCVarBase* variable)
{
    float v = 0.0f;
    variable->GetValue()->Get(v);
    return v;
}

short ShortOf(DFCVarBase* variable)
{
    short v = 0;
    variable->GetValue()->Get(v);
    return v;
}

bool BoolOf(DFCVarBase* variable)
{
    bool v = false;
    variable->GetValue()->Get(v);
    return v;
}

void SetAlarm(DFCVarBase* alarm, bool on)
{
    alarm->SetValue(CValueLong(on ? 1 : 0));
}

// The write loops below clear bit 9 alone, so a channel that keeps bit 11 or 12 is written again
// on the next pass.
bool WantsWrite(DFCVarBase* channel)
{
    return channel->HasBit(9) || channel->HasBit(11) || channel->HasBit(12);
}

// A type 9 point is exchanged through its set point: the set point takes the
// bit as soon as one of the four channels has it.
bool RaiseOnSetPoint(DFCTag& tag, unsigned bit)
{
    DFCVarBase* sp = tag.Variable(kVarSP);
    if (!sp)
        return false;
    if (sp->HasBit(bit))
        return true;
    for (int k = 0; k < 4; ++k) {
        DFCVarBase* channel = tag.Variable(kVarDigital1 + k);
        if (channel && channel->HasBit(bit)) {
            // Setting the bit on the set point lets later calls succeed at the test above without
            // looking at the channels.
            sp->SetFlag(bit);
            return true;
        }
    }
    return false;
}

// The four channels of a type 9 point; false when one is missing.
bool FourChannels(DFCTag& tag, DFCVarBase* (&channels)[4])
{
    for (int k = 0; k < 4; ++k)
        channels[k] = tag.Variable(kVarDigital1 + k);
    return channels[0] && channels[1] && channels[2] && channels[3];
}

} // namespace

// ---- Controller points --------------------------------------------------

bool DFCControllerTag::AfterRead()
{
    DFCVarBase *deadband = Variable(kVarDeadband), *pvVar = Variable(kVarPV), *spVar = Variable(kVarSP),
               *triggerA = Variable(kVarTriggerA), *triggerB = Variable(kVarTriggerB),
               *triggerC = Variable(kVarTriggerC), *modeVar = Variable(kVarMode), *alarmA = Variable(kVarAlarmA),
               *alarmB = Variable(kVarAlarmB), *alarmC = Variable(kVarAlarmC);
    // A set that lost a variable through the container cannot be emulated.
    if (!deadband || !pvVar || !spVar || !triggerA || !triggerB || !triggerC || !modeVar || !alarmA || !alarmB ||
        !alarmC)
        return false;
    const float db = FloatOf(deadband), pv = FloatOf(pvVar), sp = FloatOf(spVar), ta = FloatOf(triggerA);
    const short mode = ShortOf(modeVar);

    const float d = pv - sp;
    // The deviation alarm has no deadband: it follows the distance between PV and SP directly, in
    // either direction.
    SetAlarm(alarmA, d > ta || d < -ta);
    const float tb = FloatOf(triggerB);
    // Between the trigger and the trigger minus the deadband the alarm keeps its state, which
    // stops it flickering. With trigger 80 and deadband 2 it comes on above 80 and goes off below
    // 78.
    if (pv > tb)
        SetAlarm(alarmB, true);
    else if (pv < tb - db)
        SetAlarm(alarmB, false);
    const float tc = FloatOf(triggerC);
    // The mirror image for low values: with trigger 20 and deadband 2 it comes on below 20 and
    // goes off above 22.
    if (pv < tc)
        SetAlarm(alarmC, true);
    else if (pv > tc + db)
        SetAlarm(alarmC, false);

    // Alarms are kept up to date in any mode; the output is computed in modes 2, 3 and 4 alone.
    if (mode != 2 && mode != 3 && mode != 4)
        return false;

    DFCVarBase *revAct = Variable(kVarRevAct), *pvLo = Variable(kVarPVLoLimit), *pvHi = Variable(kVarPVHiLimit),
               *opVar = Variable(kVarOP), *oldVar = Variable(kVarOld), *old2Var = Variable(kVarOld2),
               *opLo = Variable(kVarOPLoLimit), *opHi = Variable(kVarOPHiLimit), *rateVar = Variable(kVarRate),
               *resetVar = Variable(kVarReset), *gainVar = Variable(kVarGain);
    if (!revAct || !pvLo || !pvHi || !opVar || !oldVar || !old2Var || !opLo || !opHi || !rateVar || !resetVar ||
        !gainVar)
        return false;

    float e = pv - sp;
    // Type 7 shifts the set point by a bias: SP 50, bias 5 and PV 57 give an error of 2. The
    // deviation alarm above uses the unshifted set point, and a missing bias counts as 0.
    if (GetTagType() == 7) {
        DFCVarBase* bias = Variable(kVarBias);
        e = pv - (sp + (bias ? FloatOf(bias) : 0.0f));
    }
    if (BoolOf(revAct))
        e = -e;

    const float pvlo = FloatOf(pvLo), pvhi = FloatOf(pvHi);
    // The PV span is the divisor below; an empty or inverted range would divide by zero or turn
    // the action round, so the output stays as it is.
    if (pvhi <= pvlo)
        return true;

    float op = FloatOf(opVar), old = FloatOf(oldVar), old2 = FloatOf(old2Var);
    float oplo = FloatOf(opLo), ophi = FloatOf(opHi);
    // Equal output limits are taken as unset and replaced by 0 to 100; clamping to them would pin
    // the output to one value.
    if (ophi == oplo) {
        oplo = 0.0f;
        ophi = 100.0f;
    }
    const float rate = FloatOf(rateVar), reset = FloatOf(resetVar), gain = FloatOf(gainVar);

    // The accumulated term is dropped once the error changes sign, so an old sum does not keep
    // pushing the output the wrong way.
    if ((old2 > 0 && e < 0) || (old2 < 0 && e > 0))
        old2 = 0.0f;
    float i = 0.0f;
    // A reset of 0.1 or less switches the integral part off, which also avoids dividing by zero.
    if (reset > 0.1f)
        i = e / reset + old2;

    // The correction is added to the previous output. With gain 0.5, span 100, error 2, old error
    // 1, rate 0.5 and integral 0.2 it is 50 * 2.7 / 100 = 1.35, so 40 becomes 41.35.
    op = op + 100.0f * gain * (e + (e - old) * rate + i) / (pvhi - pvlo);
    // Written as a negated comparison so that NaN, for which every comparison is false, ends at
    // the lower limit and is not passed on.
    if (!(op > oplo))
        op = oplo;
    if (!(op < ophi))
        op = ophi;

    opVar->SetValue(CValueFloat(op));
    // The integral and the error are kept for the next pass, where they come back as old2 and old.
    old2Var->GetValue()->Set(i);
    oldVar->GetValue()->Set(e);
    return true;
}

bool DFCControllerTag::ReadValues()
{
    DFCVarBase *spVar = Variable(kVarSP), *opVar = Variable(kVarOP), *modeVar = Variable(kVarMode);
    if (!spVar || !opVar || !modeVar) {
        DFCTag::ReadValues();
        return false;
    }
    // Taken before the base class reads, because that call may overwrite all three.
    const float sp0 = FloatOf(spVar), op0 = FloatOf(opVar);
    const short mode0 = ShortOf(modeVar);
    DFCTag::ReadValues();
    const short mode1 = ShortOf(modeVar);
    // Keep the operator's output (and set point) across a change of mode in the DCS.
    if (mode0 == 2 || mode0 == 3) {
        // Having been in mode 2 or 3, mode 2 now restores the output, and mode 3 the set point
        // too; any other new mode accepts what was read. This also applies when the mode has not
        // changed.
        if (mode1 == 2) {
            opVar->SetValue(CValueFloat(op0));
        } else if (mode1 == 3) {
            spVar->SetValue(CValueFloat(sp0));
            opVar->SetValue(CValueFloat(op0));
        }
    }
    DFCVarBase *opLo = Variable(kVarOPLoLimit), *opHi = Variable(kVarOPHiLimit);
    if (opLo && opHi) {
        const float oplo = FloatOf(opLo), ophi = FloatOf(opHi), op = FloatOf(opVar);
        // Clamps only when the limits are in order: with 10 and 90, an output of 95 becomes 90 and
        // 5 becomes 10.
        if (oplo < ophi) {
            const float t = ophi < op ? ophi : op;
            opVar->SetValue(CValueFloat(oplo > t ? oplo : t));
        }
    }
    return false;
}

// ---- Type 9: four channels in byte 7 ------------------------------------

bool DFCTagType9::BeforeWrite()
{
    DFCTag::BeforeWrite();
    return RaiseOnSetPoint(*this, 9);
}

bool DFCTagType9::PrepareCycle(int period, int* countdown)
{
    DFCTag::PrepareCycle(period, countdown);
    return RaiseOnSetPoint(*this, 1);
}

bool DFCTagType9::WriteValues()
{
    DFCChipConnection* connection = Connection();
    DFCVarBase* sp = Variable(kVarSP);
    DFCVarBase* channels[4];
    if (!FourChannels(*this, channels) || !connection || !sp)
        return false;
    auto& record = connection->PointRecord().bytes;
    // The reference above points into the connection's own record, so it sees the freshly loaded
    // bytes.
    connection->LoadPoint(GetDBI());
    uint8_t state = record[7], mask = 0;
    for (int k = 0; k < 4; ++k) {
        const uint8_t b = static_cast<uint8_t>(1u << k);
        DFCVarBase* channel = channels[k];
        // The mask gathers channels with neither bit 3 nor bit 4: if those are the first and
        // third, it is 1 + 4 = 5.
        if (!channel->HasBit(3) && !channel->HasBit(4))
            mask |= b;
        if (WantsWrite(channel)) {
            // A channel the DCS changed since the last exchange keeps the DCS's state.
            if ((state & b) == (lastState_ & b))
                state = BoolOf(channel) ? (state | b) : (state & ~b);
            channel->ClearFlag(9);
        }
        // Runs after the merge, so the channel takes the state that is about to be saved,
        // including one where the DCS won.
        if (channel->HasBit(1) || channel->HasBit(3) || channel->HasBit(4)) {
            channel->GetValue()->Set((state & b) != 0);
            channel->ClearFlag(1);
        }
    }
    lastState_ = state;
    record[6] = mask;
    record[7] = state;
    connection->SavePoint(GetDBI());
    // The set point stood in for all four channels, so its request bits are cleared once they have
    // been exchanged.
    sp->ClearFlag(9);
    sp->ClearFlag(1);
    return false;
}

bool DFCTagType9::ReadValues()
{
    DFCChipConnection* connection = Connection();
    DFCVarBase* sp = Variable(kVarSP);
    DFCVarBase* channels[4];
    if (!FourChannels(*this, channels) || !connection || !sp)
        return false;
    connection->LoadPoint(GetDBI());
    const uint8_t state = connection->PointRecord().bytes[7];
    for (int k = 0; k < 4; ++k) {
        const uint8_t b = static_cast<uint8_t>(1u << k);
        DFCVarBase* channel = channels[k];
        if (!channel->HasBit(1) && !channel->HasBit(4))
            continue;
        // A local change waiting to be written stays until the DCS itself changes the channel.
        const bool pendingLocal = channel->HasBit(9) || channel->HasBit(10);
        // With last state 0000 and a pending local 1, reading 0000 keeps the local 1; a read that
        // shows this channel's bit as 1 is taken over.
        if (pendingLocal && (state & b) == (lastState_ & b))
            continue;
        channel->GetValue()->Set((state & b) != 0);
        channel->ClearFlag(1);
    }
    // Updated for skipped channels too, so the next comparison is against this exchange.
    lastState_ = state;
    sp->ClearFlag(1);
    return false;
}

// ---- Type 14: sixteen channels in bytes 11 and 12 -----------------------

bool DFCTagType14::BeforeWrite()
{
    DFCTag::BeforeWrite();
    DFCVarBase* pv = Variable(kVarPV);
    if (!pv)
        return false;
    // A request already on the PV or the SP is enough. Otherwise the first channel with bit 9
    // raises it on the set point, if there is one.
    if (pv->HasBit(9))
        return true;
    DFCVarBase* sp = Variable(kVarSP);
    if (sp && sp->HasBit(9))
        return true;
    for (int k = 0; k < 16; ++k) {
        DFCVarBase* channel = Variable(kVarDigital1 + k);
        if (channel && channel->HasBit(9)) {
            if (sp)
                sp->SetFlag(9);
            return true;
        }
    }
    return false;
}

bool DFCTagType14::WriteValues()
{
    DFCChipConnection* connection = Connection();
    if (!connection)
        return false;
    auto& record = connection->PointRecord().bytes;
    connection->LoadPoint(GetDBI());
    uint8_t low = record[11], high = record[12];
    bool changed = false;
    // Unlike type 9, no last state is compared here: a local change overrides the bit just loaded,
    // while channels without a request keep theirs.
    auto pack = [&changed](DFCVarBase* channel, uint8_t& byte, uint8_t b) {
        if (!channel || !WantsWrite(channel))
            return;
        changed = true;
        byte = BoolOf(channel) ? (byte | b) : (byte & ~b);
        channel->ClearFlag(9);
    };
    // The first eight channels go to byte 11, the rest to byte 12, lowest bit first: the eleventh
    // channel has k = 2 and lands on bit 4 of byte 12.
    for (int k = 0; k < 8; ++k) {
        const uint8_t b = static_cast<uint8_t>(1u << k);
        pack(Variable(kVarDigital1 + k), low, b);
        pack(Variable(kVarDigital1 + 8 + k), high, b);
    }
    // The record is saved before the base class writes the remaining variables, so the channel
    // bits are not lost if that call reloads the shared record.
    if (changed) {
        record[11] = low;
        record[12] = high;
        connection->SavePoint(GetDBI());
    }
    return DFCTag::WriteValues();
}

} // namespace tarvik
